#pragma once
#include "core/system/Globals.h"
#include "shell/OperatorStore.h"
#include "shell/MainMenuTable.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QSet>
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
        window().clickMenuItem(QString::fromLatin1(item));
        auto *page = m_w->openPage<Page>();
        if (page)
            QCoreApplication::processEvents();
        return page;
    }
    // The page the item shows, whatever its class; null when it shows none.
    QWidget *openItem(const QString &item)
    {
        window().clickMenuItem(item);
        QCoreApplication::processEvents();
        const int shown = m_w->tabs()->currentIndex();
        return m_w->pageAt(shown);
    }
    void close()
    {
        m_w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    TfrmMain &window()
    {
        if (!m_w) {
            m_w = std::make_unique<TfrmMain>();
            m_w->resize(1600, 900);
            m_w->show();
        }
        return *m_w;
    }
    std::unique_ptr<TfrmMain> m_w;
};

// A main window made from here on shows neither the start tip nor the system tip.
// Menu items that open a dialog or act at once instead of opening a page.
inline const QSet<QString> &notPages()
{
    static const QSet<QString> items = {
        QStringLiteral("mmSysSet"), QStringLiteral("mmNetConn"), QStringLiteral("mmModWen"),
        QStringLiteral("mmModPas"), QStringLiteral("mmBackup"), QStringLiteral("mmRest"),
        QStringLiteral("mmReBuildData"), QStringLiteral("mmSQL"), QStringLiteral("mmClean"),
        QStringLiteral("mmClose"), QStringLiteral("N9"), QStringLiteral("mmLock"),
        QStringLiteral("mmOut"), QStringLiteral("N40"), QStringLiteral("N65"),
    };
    return items;
}

// The main-menu items that open a page.
inline QStringList pageItems()
{
    QStringList out;
    for (const MainMenuTable::Entry &e : MainMenuTable::entries())
        if (!e.separator && !e.parent.isEmpty() && !notPages().contains(e.name))
            out << e.name;
    return out;
}

inline void quietMainWindow()
{
    G.SysTip = 0;
    G.FirstRun = 1;
}

// An account set whose main window shows neither the start tip nor the system tip.
class QuietMainWindowTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        quietMainWindow();
    }
};

// The same on both engines: TEST_P cases, instantiated with INSTANTIATE_BOTH_ENGINES.
class QuietMainWindowBothEngines : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        quietMainWindow();
    }
};

// Signs in operator u1, who has every right but that of the button named `button` on the page
// of menu item `page`.
inline void signInWithout(db::Connection &c, const char *page, const char *button)
{
    OperatorStore::NewOperator op;
    op.code = QStringLiteral("u1");
    op.name = QStringLiteral("员工u1");
    op.password = QStringLiteral("pw");
    op.useState = 1;
    op.question = QStringLiteral("问题");
    op.answer = QStringLiteral("答案");
    OperatorStore::addOperator(c, op);
    c.exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'u1'"));
    int key = 0;
    for (const auto &e : RightsCatalog::entries())
        if (e.ModuleEnName == QLatin1String(page))
            key = e.MainKey;
    for (const auto &e : RightsCatalog::entries())
        if (e.UpKey == key && e.ModuleEnName == QLatin1String(button))
            c.exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = 'u1' AND MainKey = :k"),
                   {{":k", e.MainKey}});
    G.LoginUserCode = QStringLiteral("u1");
}

// The main window shown as a menu test opens it, without the start tip or the system tip.
inline std::unique_ptr<TfrmMain> showMainWindow()
{
    quietMainWindow();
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
