#pragma once
#include <QString>
#include <functional>
#include <memory>

// A busy notice for the lifetime of the object (also when the work fails). Code below the
// forms shows one through this seam; the window side installs the please-wait window.
class BusyNotice {
public:
    struct Presenter {
        virtual ~Presenter() = default;
        virtual void setText(const QString &text) = 0;
    };
    using Factory = std::function<std::unique_ptr<Presenter>(const QString &text)>;
    static void setFactory(Factory factory);

    explicit BusyNotice(const QString &text);
    ~BusyNotice();
    BusyNotice(const BusyNotice &) = delete;
    BusyNotice &operator=(const BusyNotice &) = delete;
    void setText(const QString &text);

private:
    std::unique_ptr<Presenter> m_presenter;
};
