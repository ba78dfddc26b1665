/*
 * Drives a real TfrmMain through its menu items, tabs, labels and dialogs: pages held as tabs, the
 * reminder panel, the lock, exit and restart, the manual and the start tip. The fixture makes a
 * window with the home page for each test, and the tests steer it through the globals in G, which
 * must be set before the call that reads them. Message boxes are collected in dialogs->prompts,
 * while modal dialogs are answered by a handler given to onNextModal before the action that opens
 * them. Closed pages are freed by deferred deletion, so tests call settle() before they count what
 * is left.
 */
#include "core/system/IniFile.h"
#include "core/forms/TfrmBaseManager.h"
#include "shell/TfrmMain.h"
#include "core/bill/BillTypes.h"
#include "shell/Screens.h"
#include "shell/Startup.h"
#include "shell/TfrmUI.h"
#include "shell/TfrmUserManager.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmStartTip.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmInitSys.h"
#include "shell/TfrmLockSys.h"
#include "shell/TfrmModPWD.h"
#include "shell/TfrmModWenTi.h"
#include "shell/TfrmSQL.h"
#include "shell/TfrmSysSet.h"
#include "tests/shell/ModalDriver.h"
#include "tests/common/Fixtures.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Pages of their own for the tests: a caption with blanks around it, as a page may carry.
template <int N>
class TestPage : public TfrmBaseManager {
public:
    // PageA carries "  测试页面1 " and its tab is expected to read "测试页面1", so the window has to trim
    // the caption.
    TestPage() { setWindowTitle(QStringLiteral("  测试页面%1 ").arg(N)); }
};
using PageA = TestPage<1>;
using PageB = TestPage<2>;
using PageC = TestPage<3>;

class BrokenPage : public TfrmBaseManager {
public:
    // Thrown from the constructor, so no page ever exists and there is nothing to put on a tab.
    // The text has to reach the user's prompt.
    BrokenPage() { throw db::DbError(QStringLiteral("表 SPCK 不存在")); }
};

// The test pages share their base's meta-object, so count them by their C++ type.
template <class T>
int pagesOf(QWidget *w)
{
    // findChildren searches the whole tree below w, so pages nested in MDI subwindows are counted
    // too; w itself is not. A qobject_cast could not tell PageA from PageB here.
    int n = 0;
    for (QWidget *c : w->findChildren<QWidget *>())
        n += dynamic_cast<T *>(c) != nullptr;
    return n;
}

// Fails while it is being shown, after its tab was made.
class FailingOnShowPage : public TfrmBaseManager {
protected:
    void showEvent(QShowEvent *) override { throw db::DbError(QStringLiteral("连接已断开")); }
};

int g_counterTotal()
{
    int total = 0;
    // as_const keeps the loop from detaching the shared container. With no counters the total is
    // 0.
    for (int n : std::as_const(G.SysTipCounts))
        total += n;
    return total;
}

// The counters the bill types declare.
int g_declaredCounters()
{
    // Each declared reminder is expected to have one count label on the panel, which is what this
    // sum is compared with.
    int n = 0;
    for (const BillDef &d : BillTypes::all())
        n += int(d.reminders.size());
    return n;
}

// Gives each test an exposed window with the home page open, reminders switched on and no counts.
// Tests about starting up drop this window and make their own.
class MainWindowTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // 0 means reminders are on and 1 means they are off.
        G.SysTip = 0;
        G.FirstRun = 1;   // the start tip has its own test
        zeroCounters();
        w = std::make_unique<TfrmMain>();
        w->resize(1024, 720);
        w->ShowMPIForm<TfrmUI>();
        w->show();
        // Mouse clicks and visibility checks need a window that is really on screen. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The window goes before the account set it works on, in the reverse order of SetUp.
        w.reset();
        zeroCounters();
        AccountSetTest::TearDown();
    }
    // G outlives a single test, so the counts are cleared on both sides of it.
    static void zeroCounters() { G.SysTipCounts.clear(); }
    // Deferred deletes of closed pages run.
    static void settle()
    {
        // processEvents() alone does not run deferred deletes posted at this loop level, so they
        // are sent explicitly; the null receiver means those of all objects. The second call then
        // handles what the deletions set off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QLabel *label(const QString &name) { return w->findChild<QLabel *>(name); }
    void click(QWidget *wgt) { QTest::mouseClick(wgt, Qt::LeftButton, {}, wgt->rect().center()); }
    // Sends a plain click first, as a user's double click does, so the tab is already current when
    // the double click arrives.
    void doubleClickTab(int index)
    {
        QTabBar *t = w->tabs();
        const QPoint p = t->tabRect(index).center();
        QTest::mouseClick(t, Qt::LeftButton, {}, p);
        QTest::mouseDClick(t, Qt::LeftButton, {}, p);
    }
    QStringList tabTexts() const
    {
        QStringList out;
        for (int i = 0; i < w->tabs()->count(); ++i)
            out << w->tabs()->tabText(i);
        return out;
    }

    // Owned here so that a test can destroy the window midway with reset() and check what follows,
    // or put a new one in its place.
    std::unique_ptr<TfrmMain> w;
};

TEST_F(MainWindowTest, HomePageIsTheFirstTabAndTheWindowIsItsPageHost)
{
    EXPECT_EQ(PageHost::instance(), w.get());
    ASSERT_EQ(w->tabs()->count(), 1);
    EXPECT_EQ(w->tabs()->tabText(0), QStringLiteral("软件首页"));
    auto *ui = qobject_cast<TfrmUI *>(w->pageAt(0));
    ASSERT_NE(ui, nullptr);
    // The home page starts on its third tab, not on the first.
    EXPECT_EQ(ui->UIPage()->tabText(ui->UIPage()->currentIndex()), QStringLiteral("销售管理"));
    QStringList tabs;
    for (int i = 0; i < ui->UIPage()->count(); ++i)
        tabs << ui->UIPage()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"基础资料", "进货管理", "销售管理", "仓库管理", "生产管理", "财务管理",
                                 "明细报表", "汇总报表", "系统管理"}));
    // Destroying the window must also withdraw it as page host, or instance() would point at a
    // dead object.
    w.reset();
    EXPECT_EQ(PageHost::instance(), nullptr);
}

TEST_F(MainWindowTest, SameMenuItemTwiceGivesOnePageAndActivatesItsTab)
{
    // Binds a small test page to the menu item, so triggering it does not open the real screen.
    w->bindPage<PageA>(QStringLiteral("mmCKDB"));
    w->bindPage<PageB>(QStringLiteral("mmKCPD"));
    w->menuItem(QStringLiteral("mmCKDB"))->trigger();
    auto *a = w->openPage<PageA>();
    ASSERT_NE(a, nullptr);
    w->menuItem(QStringLiteral("mmKCPD"))->trigger();
    // The home page has index 0, PageA 1 and PageB 2.
    EXPECT_EQ(w->tabs()->currentIndex(), 2);

    w->menuItem(QStringLiteral("mmCKDB"))->trigger();
    // openPage only looks a page up and gives null when none is open. The same pointer as before
    // proves that the second trigger reused the page.
    EXPECT_EQ(w->openPage<PageA>(), a);
    EXPECT_EQ(tabTexts(), QStringList({"软件首页", "测试页面1", "测试页面2"}));
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    EXPECT_EQ(pagesOf<PageA>(w.get()), 1);
}

TEST_F(MainWindowTest, ClosingAPageActivatesTheTabBeforeIt)
{
    w->ShowMPIForm<PageA>();
    w->ShowMPIForm<PageB>();
    w->ShowMPIForm<PageC>();
    w->tabs()->setCurrentIndex(0);   // the home page active, whatever was active before

    // A QPointer turns null when its object is deleted, so it shows that closing frees the page
    // and does not merely hide it.
    QPointer<QWidget> b = w->openPage<PageB>();
    b->close();
    settle();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(tabTexts(), QStringList({"软件首页", "测试页面1", "测试页面3"}));
    // PageB stood at index 2, so index 1 becomes current, even though the home page at 0 was
    // active when it closed.
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    EXPECT_EQ(w->openPage<PageB>(), nullptr);

    // Opened again after closing: a new page with a new tab at the end.
    w->ShowMPIForm<PageB>();
    EXPECT_EQ(tabTexts(), QStringList({"软件首页", "测试页面1", "测试页面3", "测试页面2"}));
    EXPECT_EQ(w->tabs()->currentIndex(), 3);
}

TEST_F(MainWindowTest, DoubleClickClosesAPageButNotTheHomePage)
{
    w->ShowMPIForm<PageA>();
    w->ShowMPIForm<PageB>();
    doubleClickTab(1);
    settle();
    EXPECT_EQ(tabTexts(), QStringList({"软件首页", "测试页面2"}));
    EXPECT_EQ(w->openPage<PageA>(), nullptr);

    // The same gesture on index 0 must change nothing, since the home page cannot be closed this
    // way.
    doubleClickTab(0);
    settle();
    EXPECT_EQ(tabTexts(), QStringList({"软件首页", "测试页面2"}));
    EXPECT_NE(w->openPage<TfrmUI>(), nullptr);
}

TEST_F(MainWindowTest, CloseAllPagesLeavesTheHomePage)
{
    w->ShowMPIForm<PageA>();
    w->ShowMPIForm<PageB>();
    w->ShowMPIForm<PageC>();
    w->menuItem(QStringLiteral("mmClose"))->trigger();
    settle();
    EXPECT_EQ(tabTexts(), QStringList({"软件首页"}));
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    // The home page is not a TfrmBaseManager, so 0 is right although it is still open.
    EXPECT_EQ(w->findChildren<TfrmBaseManager *>().size(), 0);
    EXPECT_NE(w->openPage<TfrmUI>(), nullptr);
    // Looks below the tab bar: a subwindow left behind without a tab would show up only here.
    EXPECT_EQ(w->findChild<QMdiArea *>()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, PageThatFailsToOpenLeavesNoTabAndSaysWhy)
{
    EXPECT_EQ(w->ShowMPIForm<BrokenPage>(), nullptr);
    EXPECT_EQ(tabTexts(), QStringList({"软件首页"}));
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("打开窗体失败。")));
    EXPECT_TRUE(dialogs->prompts[0].text.contains(QStringLiteral("表 SPCK 不存在")));
    // Emptied so that the count of 1 further down belongs to the second failure alone.
    dialogs->clear();
    // This page fails later than BrokenPage, so the window has to take back a tab and a subwindow
    // that already exist and make the home page current again.
    EXPECT_EQ(w->ShowMPIForm<FailingOnShowPage>(), nullptr);
    settle();
    EXPECT_EQ(tabTexts(), QStringList({"软件首页"}));
    EXPECT_EQ(w->findChild<QMdiArea *>()->subWindowList().size(), 1);
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].text, QStringLiteral("打开窗体失败。连接已断开"));
    // The failure leaves the window usable.
    EXPECT_NE(w->ShowMPIForm<PageA>(), nullptr);
    EXPECT_EQ(w->tabs()->count(), 2);
}

TEST_F(MainWindowTest, ReminderCountsAndHomeButtonsActThroughTheMenuItem)
{
    w->bindPage<PageA>(QStringLiteral("mmCKDB"));
    w->bindPage<PageB>(QStringLiteral("mmSXCH"));
    w->bindPage<PageC>(QStringLiteral("mmViewStock"));
    w->menuItem(QStringLiteral("mmSXCH"))->setEnabled(false);   // as the rights leave it
    w->menuItem(QStringLiteral("mmSpInfo"))->setEnabled(false);
    // The counts go in before ShowSysTip(), which fills the labels and shows the panel; the labels
    // could not be clicked while it is hidden.
    G.SysTipCounts[QStringLiteral("SysTipSXCHNotSh")] = 2;
    G.SysTipCounts[QStringLiteral("SysTipCKDBNotSh")] = 1;
    w->ShowSysTip();

    // Both labels lead to the same disabled menu item, so each click gives one refusal. The second
    // has no count set, which does not matter for the click.
    click(label(QStringLiteral("lblSysTipSXCHNotSh")));
    click(label(QStringLiteral("lblSysTipSXCHNoPay")));
    ASSERT_EQ(dialogs->prompts.size(), 2u);
    for (const auto &p : dialogs->prompts) {
        EXPECT_EQ(p.kind, Dialogs::Kind::Information);
        EXPECT_EQ(p.title, QStringLiteral("友情提示"));
        EXPECT_EQ(p.text, QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。"));
    }
    EXPECT_EQ(w->openPage<PageB>(), nullptr);

    click(label(QStringLiteral("lblSysTipCKDBNotSh")));
    EXPECT_NE(w->openPage<PageA>(), nullptr);

    // Home page: the denied goods button words it its own way; the stock button stands on
    // three tabs and all open the one page.
    auto *ui = w->openPage<TfrmUI>();
    dialogs->clear();
    QList<QToolButton *> stock;
    for (int t = 0; t < ui->UIPage()->count(); ++t)
        for (QToolButton *b : ui->buttonsOf(t)) {
            if (b->property("menuItem").toString() == QLatin1String("mmViewStock"))
                stock << b;
            // Only the menu item is disabled. The button stays enabled, so the user gets an
            // explanation on clicking instead of a dead button.
            if (b->property("menuItem").toString() == QLatin1String("mmSpInfo")) {
                EXPECT_TRUE(b->isEnabled());
                b->click();
            }
        }
    // Exactly one prompt also means that the goods button stands on just one of the tabs.
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].text, QStringLiteral("对不起，您没有查看该应用的权限，请您与管理员联系。"));
    ASSERT_EQ(stock.size(), 3);
    for (QToolButton *b : stock)
        b->click();
    EXPECT_EQ(pagesOf<PageC>(w.get()), 1);
    // Home page, PageA and PageC; the refused PageB never got a tab.
    EXPECT_EQ(w->tabs()->count(), 3);
}

TEST_F(MainWindowTest, ReminderPanelStaysHiddenWithoutCountsAndGrowsToFullHeight)
{
    QFrame *panel = w->reminderPanel();
    w->ShowSysTip();
    EXPECT_FALSE(panel->isVisible());
    // With no counts the slide is not even started, so no timer runs behind a hidden panel.
    EXPECT_FALSE(w->reminderTimer()->isActive());

    G.SysTipCounts[QStringLiteral("SysTipKCPDNotSh")] = 1;
    G.SysTip = 1;   // reminders switched off: nothing, whatever the counts
    w->ShowSysTip();
    EXPECT_FALSE(panel->isVisible());

    G.SysTip = 0;
    w->ShowSysTip();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(w->reminderTimer()->isActive());
    EXPECT_EQ(w->reminderTimer()->interval(), 80);
    // The panel becomes visible with height 0 and grows from there with each timer step.
    EXPECT_EQ(panel->height(), 0);
    EXPECT_EQ(label(QStringLiteral("lblSysTipKCPDNotSh"))->text(), QStringLiteral("1"));
    EXPECT_EQ(label(QStringLiteral("lblSysTipSXCHNotSh"))->text(), QStringLiteral("0"));
    // The program's counters where they always stood: sales first, orders last, two a row.
    EXPECT_EQ(label(QStringLiteral("lblSysTipSXCHNotSh"))->geometry(), QRect(84, 32, 30, 20));
    // The columns start at x 84 and 208, and rows within a group are 22 apart: 32 for the first,
    // 54 for the second.
    EXPECT_EQ(label(QStringLiteral("lblSysTipSXTHNoPay"))->geometry(), QRect(208, 54, 30, 20));
    EXPECT_EQ(label(QStringLiteral("lblSysTipCKJHNotSh"))->geometry(), QRect(84, 82, 30, 20));
    EXPECT_EQ(label(QStringLiteral("lblSysTipJHFKNotSh"))->geometry(), QRect(208, 182, 30, 20));
    EXPECT_EQ(label(QStringLiteral("lblSysTipCKJHDNotSh"))->geometry(), QRect(208, 210, 30, 20));
    // The anchored pattern picks out the count labels only, so a counter declared without a label,
    // or the reverse, breaks the equality.
    EXPECT_EQ(panel->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^lblSysTip"))).size(), g_declaredCounters());

    // It slides in by steps until it shows its last link, and stops there.
    const int needed = label(QStringLiteral("lblRefreshTip"))->geometry().bottom() + 1;
    // Calls the timer's slot directly, so the slide does not depend on real time. The limit of 100
    // ends the loop if the timer is never stopped, and the check after it then fails.
    for (int i = 0; i < 100 && w->reminderTimer()->isActive(); ++i) {
        w->Timer1Timer();
        const QRect outer = w->frameGeometry();
        // The panel stays 20 from the right edge at its width of 257: in a frame 1024 wide, x is
        // 1024 - 257 - 20 = 747. The next check has y fall as the height grows, so it rises from a
        // fixed lower edge.
        EXPECT_EQ(panel->x(), outer.width() - 257 - 20);
        EXPECT_EQ(panel->y(), outer.height() - panel->height() - w->statusBar()->height() - 40);
    }
    EXPECT_FALSE(w->reminderTimer()->isActive());
    const int full = panel->height();
    // Together these three checks allow a single height, the first multiple of 10 that shows the
    // last link. If 233 is needed, only 240 is at least 233, below 243 and divisible by 10.
    EXPECT_GE(full, needed);
    EXPECT_LT(full, needed + 10);
    EXPECT_EQ(full % 10, 0);
    EXPECT_EQ(panel->width(), 257);

    // The real timer drives it too.
    w->ShowSysTip();
    // At 80 ms a step, a panel 240 high growing by 10 takes 24 steps or about 2 seconds, well
    // within the limit of 10.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->reminderTimer()->isActive(); }, 10000));
    EXPECT_EQ(panel->height(), full);

    // Counts of a large book show whole in their places, and a small one again at full size.
    const QFont full0 = label(QStringLiteral("lblSysTipSXCHNotSh"))->font();
    // The small number comes last on purpose: after the font was shrunk to fit 999999, it must
    // return to its first size for 7.
    for (int n : {12345, 999999, 7}) {
        G.SysTipCounts[QStringLiteral("SysTipSXCHNotSh")] = n;
        w->ShowSysTip();
        QLabel *count = label(QStringLiteral("lblSysTipSXCHNotSh"));
        EXPECT_EQ(count->text(), QString::number(n));
        EXPECT_EQ(count->geometry(), QRect(84, 32, 30, 20));
        // Measures the text with the label's own font, because the label keeps its width of 30
        // whatever the number.
        EXPECT_LE(QFontMetricsF(count->font()).horizontalAdvance(count->text()), count->width()) << n;
        if (n == 7)
            EXPECT_EQ(count->font().pointSizeF(), full0.pointSizeF());
    }

    click(w->findChild<QWidget *>(QStringLiteral("btnTipClose")));
    EXPECT_FALSE(panel->isVisible());
}

// Follows the two links of the panel: one stores a setting for later runs, the other counts again
// in the account set.
TEST_F(MainWindowTest, NoMoreRemindersWritesTheSettingAndRefreshRecounts)
{
    G.SysTipCounts[QStringLiteral("SysTipSXSKNotSh")] = 3;
    w->ShowSysTip();
    click(label(QStringLiteral("lblNoMoreTip")));
    EXPECT_FALSE(w->reminderPanel()->isVisible());
    // The default of 0 differs from the expected 1, so a key that was never written fails the
    // check.
    EXPECT_EQ(IniFile(G.settingsPath()).readInteger(QStringLiteral("SysSet"), QStringLiteral("SysTip"), 0), 1);
    EXPECT_EQ(G.SysTip, 0);   // this run is not changed, only the next start

    // The fresh account set has no bills: refresh recounts to 0 and the panel stays hidden.
    w->ShowSysTip();
    // The count of 3 is still in G and reminders are still on in this run, so the panel comes back
    // and its refresh link can be clicked.
    ASSERT_TRUE(w->reminderPanel()->isVisible());
    click(label(QStringLiteral("lblRefreshTip")));
    // The 3 was put in by hand, so a total of 0 shows that the refresh read the account set and
    // did not reuse the old counts.
    EXPECT_EQ(g_counterTotal(), 0);
    EXPECT_FALSE(w->reminderPanel()->isVisible());
    EXPECT_TRUE(dialogs->prompts.empty());
}

// Locked, the window shows nothing of its pages; the reminder box is part of the window.
TEST_F(MainWindowTest, TheLockCoversTheWindowAndTheReminderBoxBelongsToIt)
{
    EXPECT_FALSE(w->reminderPanel()->isWindow());
    EXPECT_EQ(w->reminderPanel()->window(), w.get());
    G.LoginUserCode = QStringLiteral("admin");
    // Stays false if the lock dialog never appears, so a handler that did not run fails the test
    // too.
    bool covered = false;
    // The cover exists only while the dialog is open, so it has to be examined from inside the
    // handler, before the unlock click ends the dialog.
    onNextModal<TfrmLockSys>([&](TfrmLockSys *d) {
        auto *cover = w->findChild<QWidget *>(QStringLiteral("lockCover"));
        covered = cover && cover->isVisible() && cover->geometry() == w->rect() && d->parentWidget() == w.get();
        d->btnUnlock->click();
    });
    w->menuItem(QStringLiteral("mmLock"))->trigger();
    EXPECT_TRUE(covered);
    // Checked without settle(): the cover must be gone by the time the menu action returns.
    EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("lockCover")), nullptr);
}

TEST_F(MainWindowTest, CaptionAndStatusBar)
{
    G.LoginDBName = QStringLiteral("测试账套");
    G.LoginUserCode = QStringLiteral("001");
    G.LoginUserName = QStringLiteral("张三");
    G.CompanyName = QStringLiteral("某某公司");
    G.DBType = Globals::Network;
    // The fixture's window was made before these globals were set, so a second one is made to show
    // them.
    TfrmMain m;
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Varnel %1.%2 - 【某某公司】").arg(VARNEL_VERSION_MAJOR).arg(VARNEL_VERSION_MINOR));
    auto text = [&](const char *name) { return m.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(text("sbMainDBName"), QStringLiteral("当前帐套：测试账套"));
    EXPECT_EQ(text("sbMainUser"), QStringLiteral("操作员：[001]张三"));
    EXPECT_EQ(text("sbMainVersion"), QStringLiteral("程序版本号：") + QStringLiteral(VARNEL_VERSION));
    EXPECT_EQ(text("sbMainEdition"), QStringLiteral("网络版"));
    G.DBType = Globals::Single;
    TfrmMain single;
    EXPECT_EQ(single.findChild<QLabel *>(QStringLiteral("sbMainEdition"))->text(), QStringLiteral("单机版"));
    // Several main windows are alive at this point, and the one made last is the page host.
    EXPECT_EQ(PageHost::instance(), &single);
}

TEST_F(MainWindowTest, RestartClosesTheConnectionAndStartsTheProgramAgain)
{
    QString started;
    bool quit = false;
    // The first hook stands in for starting the program and returns whether that worked; the
    // second stands in for quitting. Without them the test run would start a new process and end
    // itself.
    TfrmMain::setRestartHooks([&](const QString &p) { started = p; return true; }, [&] { quit = true; });
    // "X" in the exit dialog: the program starts again all the same.
    onNextModal<TfrmClose>([](TfrmClose *d) { d->btnClose->click(); });
    w->menuItem(QStringLiteral("N9"))->trigger();
    // The hooks above refer to local variables, so they are replaced before those go out of scope.
    TfrmMain::setRestartHooks([](const QString &) { return false; }, [] {});
    EXPECT_EQ(started, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(quit);
    // Closed only because the start succeeded; the next test covers a start that fails, after
    // which the book must be open.
    EXPECT_FALSE(dm->ADOCon.isOpen());
}

TEST_F(MainWindowTest, ARestartThatCannotStartSaysSoAndTheRunGoesOnWithItsBookOpen)
{
    // "备份退出" closes the book for its copy before the new run is tried.
    for (const char *answer : {"btnExit", "btnBackup", "btnClose"}) {
        SCOPED_TRACE(answer);
        dialogs->prompts.clear();
        bool quit = false;
        // Remembered because a failed restart must leave this application-wide setting as it was.
        const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
        TfrmMain::setRestartHooks([](const QString &) { return false; }, [&] { quit = true; });
        // The button is found by object name, which lets one handler serve the three answers.
        onNextModal<TfrmClose>([answer](TfrmClose *d) {
            d->findChild<QPushButton *>(QString::fromLatin1(answer))->click();
        });
        w->menuItem(QStringLiteral("N9"))->trigger();
        TfrmMain::setRestartHooks([](const QString &) { return false; }, [] {});
        EXPECT_FALSE(quit);
        EXPECT_TRUE(w->isVisible());
        // Fatal, because opening the operators page below reads from this connection.
        ASSERT_TRUE(dm->ADOCon.isOpen());
        EXPECT_TRUE(dialogs->shown(QStringLiteral("无法重新启动本软件，请关闭后手动启动。")));
        EXPECT_EQ(QGuiApplication::quitOnLastWindowClosed(), quitOnLast);
        // A page reads the book.
        w->menuItem(QStringLiteral("mmOperMan"))->trigger();
        ASSERT_NE(TfrmUserManager::frmUserManager, nullptr);
        // A selected operator means that rows were really read, not just that the page opened.
        EXPECT_FALSE(TfrmUserManager::frmUserManager->selectedCode().isEmpty());
        for (const auto &p : dialogs->prompts)
            EXPECT_FALSE(p.text.contains(QStringLiteral("数据库连接未打开"))) << p.text.toStdString();
        // Closes the operators page, so the next answer starts from the home page alone again.
        w->menuItem(QStringLiteral("mmClose"))->trigger();
        settle();
    }
}

TEST_F(MainWindowTest, ServerSettingsAreRefusedInSingleUserMode)
{
    // The mode is changed after the window was made, so it has to be read when the item is
    // triggered.
    G.DBType = Globals::Single;
    w->menuItem(QStringLiteral("mmNetConn"))->trigger();
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::Warning);
    EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("系统警告"));
    EXPECT_EQ(dialogs->prompts[0].text, QStringLiteral("单机版不需要设置服务器连接信息。"));
}

TEST_F(MainWindowTest, OperatorsPageOpensOnceAsATab)
{
    w->menuItem(QStringLiteral("mmOperMan"))->trigger();
    w->menuItem(QStringLiteral("mmOperMan"))->trigger();
    ASSERT_EQ(w->tabs()->count(), 2);
    EXPECT_EQ(w->tabs()->tabText(1), QStringLiteral("操作员权限管理"));
    ASSERT_NE(TfrmUserManager::frmUserManager, nullptr);
    // The static pointer and the tab must name the same object, and after closing the pointer must
    // be null again, or later users of it would reach a freed page.
    EXPECT_EQ(w->pageAt(1), TfrmUserManager::frmUserManager);
    w->menuItem(QStringLiteral("mmClose"))->trigger();
    settle();
    EXPECT_EQ(w->tabs()->count(), 1);
    EXPECT_EQ(TfrmUserManager::frmUserManager, nullptr);
}

TEST_F(MainWindowTest, StartUpMakesTheMainWindowWithTheHomePage)
{
    // Drops the fixture's window first, so the one found afterwards can only come from the
    // start-up function.
    w.reset();
    installScreens();
    // Fatal, because calling an empty std::function throws.
    ASSERT_TRUE(Startup::screens().createMainWindow);
    // Nobody in this test owns the window, so the QPointer is what shows that it was freed.
    QPointer<QWidget> made = Startup::screens().createMainWindow();
    auto *main = qobject_cast<TfrmMain *>(made.data());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    ASSERT_EQ(main->tabs()->count(), 1);
    EXPECT_NE(qobject_cast<TfrmUI *>(main->pageAt(0)), nullptr);
    // "退出系统" closes it through the exit dialog and the closed window is freed.
    onNextModal<TfrmClose>([](TfrmClose *d) { d->btnExit->click(); });
    main->menuItem(QStringLiteral("mmOut"))->trigger();
    // The closed window deletes itself through a deferred delete, which has to be sent here
    // because no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull());
}

// The manual ships beside the program; 操作手册 and the start tip's 使用说明书 both open it.
TEST_F(MainWindowTest, BothManualButtonsOpenTheShippedManual)
{
    const QString shipped = binDir() + QStringLiteral("Manual.html");
    ASSERT_TRUE(QFileInfo::exists(shipped));
    QFile f(shipped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks for a heading inside the manual, so an empty or wrong file under the right name does
    // not pass.
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("操作员与权限")));
    G.HelpFile = shipped;
    QStringList opened;
    // Records the file instead of starting a browser; returning true reports that it was opened.
    TfrmMain::setManualOpener([&](const QString &file) { opened << file; return true; });
    w->menuItem(QStringLiteral("N40"))->trigger();
    EXPECT_EQ(opened, QStringList{shipped});
    w.reset();
    // Reset to 0 before the new window is made, otherwise the start tip with its help button would
    // not appear.
    G.FirstRun = 0;
    onNextModal<TfrmStartTip>([](TfrmStartTip *d) { d->btnHelp->click(); });
    w = std::make_unique<TfrmMain>();
    w->show();
    // The tip comes up from the event loop some time after show(), so this polls until its help
    // click has been recorded as the second opening.
    QTRY_COMPARE(opened.size(), 2);
    TfrmMain::setManualOpener([](const QString &) { return false; });
    EXPECT_EQ(opened, QStringList(2, shipped));
}

// A manual missing, or one no browser can open, is not silence: the user is told where it is.
TEST_F(MainWindowTest, AManualMissingOrThatCannotBeOpenedSaysWhereItIs)
{
    // Points into the test's own directory, where no manual has been written yet.
    G.HelpFile = G.AppDir + QStringLiteral("Manual.html");
    const QString path = QDir::toNativeSeparators(QFileInfo(G.HelpFile).absoluteFilePath());
    QStringList opened;
    TfrmMain::setManualOpener([&](const QString &f) { opened << f; return false; });
    w->menuItem(QStringLiteral("N40"))->trigger();
    // A missing file is noticed before the opener is tried, so the opener sees nothing.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("找不到操作手册：") + path});
    // Now the file exists and its content does not matter. The opener is tried and returns false,
    // which leads to the other message with the same path.
    writeFile(QStringLiteral("Manual.html"), "not a manual");
    dialogs->clear();
    w->menuItem(QStringLiteral("N40"))->trigger();
    TfrmMain::setManualOpener([](const QString &) { return false; });
    EXPECT_EQ(opened, QStringList{G.HelpFile});
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("无法打开浏览器显示操作手册，请用浏览器打开：") + path});
}

TEST_F(MainWindowTest, RestartWithTheExitRefusedDoesNothingAfterTheRefusal)
{
    bool started = false;
    TfrmMain::setRestartHooks([&](const QString &) { return started = true; }, [] {});
    // Restarting goes through the exit item, so taking away the right to exit also blocks N9.
    w->menuItem(QStringLiteral("mmOut"))->setEnabled(false);
    w->menuItem(QStringLiteral("N9"))->trigger();
    TfrmMain::setRestartHooks([](const QString &) { return false; }, [] {});
    EXPECT_FALSE(started);
    EXPECT_TRUE(dm->ADOCon.isOpen());
    // One refusal and nothing after it: neither a failed restart nor an exit dialog may follow.
    EXPECT_EQ(dialogs->texts(), QStringList{TfrmMain::DeniedText});
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, SystemMenuItemsOpenTheirDialogs)
{
    QStringList opened;
    // The null pointer passed as typeTag only carries the dialog's type and is never dereferenced.
    auto expect = [&](const char *item, auto *typeTag) {
        using T = std::remove_pointer_t<decltype(typeTag)>;
        // Waits for any QDialog, so a wrong dialog is caught and closed as well and shows up by
        // its class name in the comparison.
        onNextModal<QDialog>([&opened](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className());
            d->done(0);
        });
        w->clickMenuItem(QString::fromLatin1(item));
        // If no dialog has opened yet, value(-1) gives an empty string instead of reading outside
        // the list, and the comparison fails normally.
        EXPECT_EQ(opened.value(opened.size() - 1), QString::fromLatin1(T::staticMetaObject.className())) << item;
    };
    expect("mmSysSet", (TfrmSysSet *)nullptr);
    expect("mmModWen", (TfrmModWenTi *)nullptr);
    expect("mmModPas", (TfrmModPWD *)nullptr);
    expect("mmSQL", (TfrmSQL *)nullptr);
    expect("mmClean", (TfrmInitSys *)nullptr);
    expect("mmLock", (TfrmLockSys *)nullptr);
    expect("N65", (TfrmAbout *)nullptr);
    // One entry per call, so no item opened its dialog twice or not at all.
    EXPECT_EQ(opened.size(), 7);
}

TEST_F(MainWindowTest, StartTipComesOnceAfterTheFirstPaint)
{
    // The fixture made its window with the tip switched off, so a fresh start is played out here.
    w.reset();
    G.FirstRun = 0;
    int shown = 0;
    auto answer = [&shown](TfrmStartTip *tip) {
        ++shown;
        tip->chkNoMore->setChecked(true);
        tip->close();
    };
    // Has to be in place before the window is shown, since the tip is modal and blocks until the
    // handler closes it.
    onNextModal<TfrmStartTip>(answer);
    w = std::make_unique<TfrmMain>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTRY_COMPARE(shown, 1);
    // The ticked box is kept in memory for this run, and in the settings file for the next.
    EXPECT_EQ(G.FirstRun, 1);
    EXPECT_EQ(IniFile(G.settingsPath()).readInteger(QStringLiteral("SysSet"), QStringLiteral("FirstRun"), 0), 1);
    // Hidden and shown again in the same run: no second tip.
    w->hide();
    w->show();
    // Gives a second tip time to appear; without the wait the count would be read before the event
    // loop had a chance to show one.
    QTest::qWait(100);
    EXPECT_EQ(shown, 1);
}

TEST_F(MainWindowTest, StartTipShowsItsLinesWholeWhateverTheFont)
{
    for (const int points : {9, 16}) {
        QFont f = QApplication::font();
        // The font belongs to the whole application, so the old one is put back at the end of each
        // round.
        const QFont before = f;
        f.setPointSize(points);
        QApplication::setFont(f);
        TfrmStartTip tip;
        tip.show();
        QApplication::processEvents();
        auto *memo = tip.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        ASSERT_TRUE(memo);
        // Nothing wraps and nothing is scrolled out of sight.
        EXPECT_EQ(memo->document()->lineCount(), memo->document()->blockCount()) << points;
        // A scroll bar whose maximum is 0 has nowhere to scroll, so the text fits in that
        // direction.
        EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << points;
        EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << points;
        // With a larger font the button must still lie inside the dialog, and must not be covered
        // by the text that grew.
        EXPECT_TRUE(tip.rect().contains(tip.btnHelp->geometry())) << points;
        EXPECT_FALSE(tip.btnHelp->geometry().intersects(memo->geometry())) << points;
        tip.close();
        QApplication::setFont(before);
    }
}

TEST_F(MainWindowTest, StartTipClosedUntickedWritesNothing)
{
    TfrmStartTip tip;
    tip.show();
    tip.close();
    // Asks whether the key exists and not for its value, because a stored 0 would read the same as
    // no entry.
    EXPECT_FALSE(IniFile(G.settingsPath()).valueExists(QStringLiteral("SysSet"), QStringLiteral("FirstRun")));
}

} // namespace
