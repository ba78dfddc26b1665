/*
 * Drives the main window through its menu and home-page buttons and checks the stock pages they
 * open: one tab per page however often it is asked for, buttons that follow the operator's rights,
 * a warehouse choice that survives a rename, and choice boxes that ignore typing. Each test gets a
 * fresh main window, built on top of the base fixture. The pages put their rows in the data sets
 * of the shared dm, so the tests read those rather than the grids. A modal dialog needs its
 * handler queued before the click that opens it.
 */
#include "basicdata/TfrmEditCKInfo.h"
#include "basicdata/TfrmZlCKInfo.h"
#include "shell/OperatorStore.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmUI.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "tests/shell/ModalDriver.h"
#include "warehouse/TfrmInOutDetail.h"
#include "warehouse/TfrmInOutSum.h"
#include "warehouse/TfrmViewStock.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// The stock pages as a user reaches them: the main menu under "仓库管理" and the home page.
class StockMenuTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        G.SysTip = 0;
        G.LoginUserName = QStringLiteral("管理员");
        G.FirstRun = 1;
        // Built after the values in G are set, so whatever the window reads from G while it is
        // created already sees them.
        w = std::make_unique<TfrmMain>();
        w->resize(1280, 760);
        w->show();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The window goes before the base fixture is taken down, the reverse of SetUp; left to the
        // unique_ptr it would outlive that teardown.
        w.reset();
        AccountSetTest::TearDown();
    }
    // Counts the window's descendants of type T at any depth. It searches for plain QWidget and
    // uses dynamic_cast, which does not depend on the page class having Q_OBJECT.
    template <class T>
    int pagesOf()
    {
        int n = 0;
        for (QWidget *c : w->findChildren<QWidget *>())
            n += dynamic_cast<T *>(c) != nullptr;
        return n;
    }
    std::unique_ptr<TfrmMain> w;
};

TEST_F(StockMenuTest, EachItemAndHomeButtonOpensItsPageOnce)
{
    const struct {
        const char *item, *caption, *button;
    } items[] = {{"mmViewStock", "查看商品库存", "查看库存"},
                 {"mmInOutDetail", "商品出入库明细报表", "进出存明细"},
                 {"N30", "商品进出存汇总表", "进出存汇总"}};
    for (const auto &i : items) {
        // Counted afresh for each item, because the tabs opened for the earlier ones stay. The
        // first click must add exactly one tab, the second none.
        const int before = w->tabs()->count();
        w->clickMenuItem(QString::fromLatin1(i.item));
        ASSERT_EQ(w->tabs()->count(), before + 1) << i.item;
        EXPECT_EQ(w->tabs()->tabText(w->tabs()->currentIndex()), QString::fromUtf8(i.caption));
        w->clickMenuItem(QString::fromLatin1(i.item));
        EXPECT_EQ(w->tabs()->count(), before + 1) << i.item;
    }
    auto *ui = w->ShowMPIForm<TfrmUI>();
    ASSERT_NE(ui, nullptr);
    // Taken after the home page is brought up, so that a tab added for the home page itself is not
    // blamed on one of its buttons.
    const int open = w->tabs()->count();
    for (int t = 0; t < ui->UIPage()->count(); ++t)
        for (QToolButton *b : ui->buttonsOf(t))
            for (const auto &i : items)
                if (b->text() == QString::fromUtf8(i.button))
                    b->click();
    EXPECT_EQ(w->tabs()->count(), open);
    // The tab count alone would not notice a page built a second time without a tab, so the
    // widgets are counted by type as well.
    EXPECT_EQ(pagesOf<TfrmViewStock>(), 1);
    EXPECT_EQ(pagesOf<TfrmInOutDetail>(), 1);
    EXPECT_EQ(pagesOf<TfrmInOutSum>(), 1);
}

// The catalogue lists the stock view's own buttons; one without its right is disabled and
// its operation refuses to run.
TEST_F(StockMenuTest, StockViewButtonsFollowTheirRights)
{
    // The catalogue is a flat list in which a child's UpKey is its parent's MainKey. The first
    // pass finds the stock view's key and the second collects its children, so the parent may
    // stand anywhere in the list.
    int view = 0;
    QStringList controls;
    for (const auto &e : RightsCatalog::entries())
        if (e.ModuleEnName == QLatin1String("mmViewStock"))
            view = e.MainKey;
    for (const auto &e : RightsCatalog::entries())
        if (e.UpKey == view)
            controls << e.ModuleEnName;
    for (const char *c : {"ToolButton1", "ToolButton2", "ToolButton3"})
        EXPECT_TRUE(controls.contains(QString::fromLatin1(c))) << c;

    // The right is withdrawn before the page is created, so the page is built under it.
    // ToolButton3 keeps its right and shows that the lock falls on one button, not on the whole
    // page.
    signInWithout(con(), "mmViewStock", "ToolButton1");
    con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'X', 5)"));
    TfrmViewStock page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_FALSE(page.ToolButton1->isEnabled());
    EXPECT_TRUE(page.ToolButton3->isEnabled());
    dialogs->clear();
    // Called directly, because click() does nothing on a disabled button; the operation has to
    // check the right itself.
    page.ToolButton1Click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您没有此项操作的权限。")});
    page.close();
}

// A warehouse chosen in the stock view and renamed on the warehouse page: back on the stock
// view the box shows the new name, and the filter still follows that warehouse.
TEST_F(StockMenuTest, AWarehouseRenamedOnItsPageKeepsItsChoiceInTheStockView)
{
    for (const char *name : {"南仓", "北仓"})
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan) VALUES (:n, '甲', '乙')"),
                   {{":n", QString::fromUtf8(name)}});
    const int north = con().scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = '北仓'")).toInt();
    con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('G1', '螺丝')"));
    con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount) SELECT ID, 'G1', '螺丝', 5 FROM ZlCKInfo"));
    w->clickMenuItem(QStringLiteral("mmViewStock"));
    auto *view = w->openPage<TfrmViewStock>();
    ASSERT_NE(view, nullptr);
    const auto listedIds = [] {
        QList<int> ids;
        for (int r = 0; r < dm->dsQryViewStock.RecordCount(); ++r)
            ids << dm->dsQryViewStock.Value(r, QStringLiteral("StockID")).toInt();
        return ids;
    };
    ASSERT_EQ(listedIds().size(), 2);
    view->cbbStock->showPopup();
    view->cbbStock->hidePopup();
    // findText returns -1 for a text that is not listed. That would empty the box, both rows would
    // stay, and the assertion below would fail.
    view->cbbStock->setCurrentIndex(view->cbbStock->findText(QStringLiteral("%1)北仓").arg(north)));
    view->cbbStockChange();
    ASSERT_EQ(listedIds(), QList<int>{north});

    w->clickMenuItem(QStringLiteral("mmCkInfo"));
    auto *ck = w->openPage<TfrmZlCKInfo>();
    ASSERT_NE(ck, nullptr);
    ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("ID"), north));
    // Queued first, since btnMod->click() returns only when the modal dialog has closed; nothing
    // after the click could still reach it.
    onNextModal<TfrmEditCKInfo>([](TfrmEditCKInfo *dlg) {
        dlg->edtCode->setText(QStringLiteral("北区仓"));
        dlg->btnSaveClick();
    });
    ck->btnMod->click();
    ASSERT_EQ(con().scalar(QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = :id"), {{":id", north}}).toString(),
              QStringLiteral("北区仓"));

    w->clickMenuItem(QStringLiteral("mmViewStock"));
    // Must be the very page object used before: a newly built page would say nothing about a
    // choice that was kept.
    ASSERT_EQ(w->pageAt(w->tabs()->currentIndex()), view);
    const QString renamed = QStringLiteral("%1)北区仓").arg(north);
    // The choice hangs on the id, not on the text: with id 2, "2)北仓" has become "2)北区仓" without
    // being chosen again.
    EXPECT_EQ(view->cbbStock->currentText(), renamed);
    EXPECT_EQ(listedIds(), QList<int>{north});
    // Opened and dismissed, the box keeps it; a search still filters by it.
    view->cbbStock->showPopup();
    QTest::keyClick(view->cbbStock->view(), Qt::Key_Escape);
    view->cbbStock->hidePopup();
    EXPECT_EQ(view->cbbStock->currentText(), renamed);
    view->btnSearch->click();
    EXPECT_EQ(listedIds(), QList<int>{north});
    // 刷新 lists every warehouse and leaves the box as it is.
    view->btnRefresh->click();
    EXPECT_EQ(listedIds().size(), 2);
    EXPECT_EQ(view->cbbStock->currentText(), renamed);
}

} // namespace

// The warehouse filter of the movement detail and of the summary, and the stock view's field
// box, are chosen from their lists: a typed character or an arrow changes nothing, F4 opens
// the list.
TEST_F(StockMenuTest, WarehouseAndFieldBoxesTakeNoTypedCharacter)
{
    for (const char *name : {"南仓", "北仓"})
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan) VALUES (:n, '甲', '乙')"),
                   {{":n", QString::fromUtf8(name)}});
    w->clickMenuItem(QStringLiteral("mmInOutDetail"));
    auto *detail = w->openPage<TfrmInOutDetail>();
    w->clickMenuItem(QStringLiteral("N30"));
    auto *sum = w->openPage<TfrmInOutSum>();
    w->clickMenuItem(QStringLiteral("mmViewStock"));
    auto *view = w->openPage<TfrmViewStock>();
    ASSERT_TRUE(detail && sum && view);
    // A disabled box takes no keys at all and would pass for that reason alone, so both filters
    // are ticked first.
    detail->btnCK->setChecked(true);
    sum->btnCK->setChecked(true);
    const std::pair<const char *, QComboBox *> boxes[] = {
        {"detail cbbCK", detail->cbbCK}, {"summary cbbCK", sum->cbbCK}, {"stock view cbbField", view->cbbField}};
    for (const auto &[name, box] : boxes) {
        SCOPED_TRACE(name);
        box->showPopup();
        box->hidePopup();
        // With fewer than two entries no key could move the choice, and the check would prove
        // nothing.
        ASSERT_GE(box->count(), 2);
        // Starting at the first entry leaves a next one for Key_Down. A plain QComboBox would move
        // there, and would also jump to an entry that begins with the typed text.
        box->setCurrentIndex(0);
        const QString chosen = box->currentText();
        QTest::keyClicks(box, QStringLiteral("2z"));   // "2)北仓" begins so
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentText(), chosen);
        EXPECT_FALSE(box->isEditable());
    }
}
