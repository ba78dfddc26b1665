#pragma once
class QWidget;

// What pages and dialogs need of the main window: the tab strip that hosts pages and the
// client area the dimming layer covers. The main window registers itself; before it exists
// instance() is null.
class PageHost {
public:
    virtual ~PageHost() = default;
    // Removes the tab of the page with this tag and activates the tab before it.
    virtual void CloseMPISheet(int tag) = 0;
    // The main window itself (dialogs centre on it).
    virtual QWidget *hostWindow() = 0;
    // The client area that holds the pages (the dimming layer covers it).
    virtual QWidget *clientArea() = 0;
    // Adds a page widget as a maximised child window with its own tab; returns its tag.
    virtual int addPage(QWidget *page) = 0;

    static PageHost *instance();
    static void setInstance(PageHost *host);
};
