#pragma once
#include "core/system/Globals.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTabBar>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

// The main window a page test opens its pages through, as a user does from the menu; made on
// the first page, closed with the pages it holds.
class MenuPages {
public:
    ~MenuPages() { close(); }
    template <class Page>
    Page *open(const char *item)
    {
        if (!m_w) {
            m_w = std::make_unique<TfrmMain>();
            m_w->resize(1600, 900);
            m_w->show();
        }
        m_w->clickMenuItem(QString::fromLatin1(item));
        auto *page = m_w->openPage<Page>();
        if (page)
            QCoreApplication::processEvents();
        return page;
    }
    void close()
    {
        m_w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    std::unique_ptr<TfrmMain> m_w;
};

// An account set whose main window shows neither the start tip nor the system tip.
class QuietMainWindowTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        G.SysTip = 0;
        G.FirstRun = 1;
    }
};

// The main window shown as a menu test opens it, without the start tip or the system tip.
inline std::unique_ptr<TfrmMain> showMainWindow()
{
    G.SysTip = 0;
    G.FirstRun = 1;
    auto w = std::make_unique<TfrmMain>();
    w->resize(1024, 720);
    w->show();
    return w;
}

// Triggers each menu item (its name, then its page's caption), expecting the caption on the
// newest tab.
inline void expectMenuCaptions(TfrmMain &w, std::initializer_list<std::pair<const char *, const char *>> items)
{
    for (const auto &[item, caption] : items) {
        w.menuItem(QString::fromLatin1(item))->trigger();
        EXPECT_EQ(w.tabs()->tabText(w.tabs()->count() - 1), QString::fromUtf8(caption)) << item;
    }
}
