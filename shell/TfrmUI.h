#pragma once
#include "core/forms/TfrmBase.h"

class QTabWidget;
class QToolButton;

// The home page: a large button for each everyday function, on tabs by business area. A
// button acts through the main-menu item of its function, so it opens what the menu opens
// and obeys the same rights. It is the main window's first page and never closes.
class TfrmUI : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmUI(QWidget *parent = nullptr);
    ~TfrmUI() override;

    QTabWidget *UIPage() const { return m_page; }
    // The buttons of one tab in reading order; each carries its item in property "menuItem".
    QList<QToolButton *> buttonsOf(int tabIndex) const;

    static inline const QString Caption = QStringLiteral("软件首页");

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *m_page = nullptr;
};
