#pragma once
#include <QString>
#include <memory>

class QWidget;

// Shows the please-wait window for the lifetime of the object (also when the work fails).
class PleaseWait {
public:
    explicit PleaseWait(const QString &text);
    ~PleaseWait();
    PleaseWait(const PleaseWait &) = delete;
    PleaseWait &operator=(const PleaseWait &) = delete;
    void setText(const QString &text);
    // Takes the window down before the object ends: a failure's box never stands beside it.
    void close() { m_window.reset(); }

private:
    std::unique_ptr<QWidget> m_window;
};
