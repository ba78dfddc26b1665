/*
 * Exercises the master-data pages by clicking menu items in a real main window, pressing the
 * buttons of the page that opens and scripting the modal dialogs that follow. Results are checked
 * in the page's widgets, in the shared data module dm, in the global settings G and with SQL on
 * the account set. A modal's script has to be queued with onNextModal before the click that opens
 * it. The fixture builds a new main window for each test and destroys it before the account set is
 * taken down.
 */
#include "basicdata/TfrmExcelImport.h"
#include "basicdata/TfrmCustomPrice.h"
#include "basicdata/TfrmEditCKInfo.h"
#include "basicdata/TfrmEditCustom.h"
#include "basicdata/TfrmEditEmployee.h"
#include "basicdata/TfrmZlCKInfo.h"
#include "basicdata/TfrmZlCustom.h"
#include "basicdata/TfrmZlEmployee.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/forms/TfrmProcess.h"
#include "core/system/IniFile.h"
#include "core/text/Pinyin.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmUI.h"
#include "tests/basicdata/MasterRows.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "platform/ui/DBGridEh.h"
#include "tests/shell/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The master-data pages as a user reaches them: through the main window's menu.
class MasterPagesTest : public QuietMainWindowTest {
protected:
    void SetUp() override
    {
        QuietMainWindowTest::SetUp();
        // G is shared by the whole program, so the values these tests lean on are set here, before
        // the window is built.
        G.AutoCusCode = 0;
        G.AutoEmpCode = 0;
        G.LoginUserName = QStringLiteral("管理员");
        G.FirstRun = 1;   // the start tip has its own test
        w = std::make_unique<TfrmMain>();
        w->resize(1024, 720);
        w->show();
        // Later cases send keys and mouse clicks and ask which widget has the focus, so the window
        // must really be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The window and its pages go first, while the account set they read from is still there.
        w.reset();
        AccountSetTest::TearDown();
    }
    // Adds a category and returns its id. Parent 0 puts it at the top level; another category's id
    // makes it a child of that one.
    int addClass(const QString &table, const QString &name, int parent = 0)
    {
        con().exec(QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (:p, :n)").arg(table),
                   {{QStringLiteral(":p"), parent}, {QStringLiteral(":n"), name}});
        // The highest MainID is taken as the new row's, which holds as long as ids grow with every
        // insert and nothing else adds rows in between.
        return con().scalar(QStringLiteral("SELECT MAX(MainID) FROM %1").arg(table)).toInt();
    }
    QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
    {
        // The recursive flag is needed to reach sub-categories, as findItems otherwise looks at
        // top-level items only. The result is null when no text matches exactly.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    std::unique_ptr<TfrmMain> w;
};

TEST_F(MasterPagesTest, EachMenuItemOpensItsPageAndASecondClickActivatesIt)
{
    const std::pair<const char *, const char *> items[] = {{"mmCustom", "客户供应商资料管理"},
                                                           {"mmEmp", "公司职员信息管理"},
                                                           {"mmCkInfo", "存货仓库管理"},
                                                           {"mmCustomPrice", "客户价格管理"}};
    for (const auto &[item, caption] : items) {
        // The count is taken before each click, so each item must add exactly one tab and bring it
        // to the front.
        const int before = w->tabs()->count();
        w->clickMenuItem(QString::fromLatin1(item));
        ASSERT_EQ(w->tabs()->count(), before + 1) << item;
        EXPECT_EQ(w->tabs()->tabText(w->tabs()->currentIndex()), QString::fromUtf8(caption));
    }
    w->tabs()->setCurrentIndex(0);
    w->clickMenuItem(QStringLiteral("mmCustom"));
    // Four tabs for four items: the repeated click added none.
    EXPECT_EQ(w->tabs()->count(), 4);
    EXPECT_EQ(w->tabs()->tabText(w->tabs()->currentIndex()), QStringLiteral("客户供应商资料管理"));
}

TEST_F(MasterPagesTest, PartnersAreAddedEditedFilteredRebuiltAndDeleted)
{
    // Two branches: 客户 with the child 批发, and 供应商 beside it. K2 is filed under 供应商, and K1 will be
    // added under 批发, so choosing 客户 can show whether its children are included and the other
    // branch left out.
    const int top = addClass(QStringLiteral("ZlCustomClass"), QStringLiteral("客户"));
    const int sub = addClass(QStringLiteral("ZlCustomClass"), QStringLiteral("批发"), top);
    const int other = addClass(QStringLiteral("ZlCustomClass"), QStringLiteral("供应商"));
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K2', '西山公司', '启用', :k)"),
               {{QStringLiteral(":k"), other}});
    w->clickMenuItem(QStringLiteral("mmCustom"));
    auto *page = w->openPage<TfrmZlCustom>();
    ASSERT_NE(page, nullptr);
    // On this page btnPrint is the import button: it carries that caption and opens the Excel
    // import dialog.
    EXPECT_EQ(page->btnPrint->text(), QStringLiteral("导入"));
    EXPECT_TRUE(page->btnPrint->isEnabled());
    onNextModal<TfrmExcelToCustom>([](TfrmExcelToCustom *dlg) { dlg->close(); });
    page->btnPrint->click();

    onNextModal<TfrmEditCustom>([sub](TfrmEditCustom *dlg) {
        dlg->edtCode->setText(QStringLiteral("K1"));
        typeText(dlg->edtName, QStringLiteral("东方公司"));
        // The category box holds the id and the name joined by a bracket; for an id of 2 it reads
        // "2)批发".
        dlg->edtClass->setText(QStringLiteral("%1)批发").arg(sub));
        // Typed key by key, because setText would go past the key filter. Of "0.9-a" the minus and
        // the letter are dropped, which leaves "0.9".
        QTest::keyClicks(dlg->edtJK, QStringLiteral("0.9-a"));
        EXPECT_EQ(dlg->edtJK->text(), QStringLiteral("0.9"));
        dlg->btnSaveClick();
        dlg->close();
    });
    page->btnAdd->click();
    // K2 from the seeding and K1 from the dialog make two.
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom")), 2);

    // The top category lists its sub-category's partner, not the other one.
    page->tvClass->setCurrentItem(node(page->tvClass, QStringLiteral("客户")));
    ASSERT_EQ(dm->dsQryZlCustom.RecordCount(), 1);
    EXPECT_EQ(dm->dsQryZlCustom.AsString(QStringLiteral("CusCode")), QStringLiteral("K1"));

    onNextModal<TfrmEditCustom>([](TfrmEditCustom *dlg) {
        EXPECT_EQ(dlg->edtName->text(), QStringLiteral("东方公司"));
        dlg->edtMan->setText(QStringLiteral("王经理"));
        // Only the contact is changed; the name checked above shows that the dialog was loaded
        // from the row selected in the list.
        dlg->btnSaveClick();
    });
    page->btnMod->click();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT CusMan FROM ZlCustom WHERE CusCode = 'K1'")).toString(),
              QStringLiteral("王经理"));

    // Imported rows have no initials until the rebuild; then a search by initials finds them.
    con().exec(QStringLiteral("UPDATE ZlCustom SET IMCode = NULL"));
    // Going back to the root lifts the category filter, so both partners are listed when the
    // rebuild runs.
    page->tvClass->setCurrentItem(page->tvClass->topLevelItem(0));
    auto *rebuild = page->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    ASSERT_NE(rebuild, nullptr);
    rebuild->click();
    // The expected value comes from NameToIMCode itself, so this checks that the rebuild stores
    // the initials, not how they are formed.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT IMCode FROM ZlCustom WHERE CusCode = 'K1'")).toString(),
              NameToIMCode(QStringLiteral("东方公司")));
    // The list is dropped down once before findText, so that its entries are there even if they
    // are filled on opening.
    page->cbbField->showPopup();
    page->cbbField->hidePopup();
    page->cbbField->setCurrentIndex(page->cbbField->findText(QStringLiteral("拼音简码")));
    page->edtKey->setText(NameToIMCode(QStringLiteral("西山公司")));
    page->btnSearch->click();
    // Both partners have initials by now, so a single hit shows that the search filters by them.
    ASSERT_EQ(dm->dsQryZlCustom.RecordCount(), 1);
    EXPECT_EQ(dm->dsQryZlCustom.AsString(QStringLiteral("CusCode")), QStringLiteral("K2"));

    // The search left only K2 in the list. Without the refresh, Locate could not find K1.
    page->btnRefresh->click();
    ASSERT_TRUE(dm->dsQryZlCustom.Locate(QStringLiteral("CusCode"), QStringLiteral("K1")));
    dialogs->clear();
    page->btnDel->click();
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom"), QStringLiteral("CusCode = 'K1'")), 0);
}

// "刷新" shows the please-wait window while the list reopens, on each of these pages.
TEST_F(MasterPagesTest, RefreshShowsThePleaseWaitWindow)
{
    for (const char *item : {"mmCustom", "mmEmp", "mmCkInfo", "mmBank", "mmFeeClass", "mmBOM"}) {
        w->clickMenuItem(QString::fromLatin1(item));
        QWidget *page = w->pageAt(w->tabs()->currentIndex());
        ASSERT_NE(page, nullptr) << item;
        // The grid is found by its object name, which the pages share, so the loop needs none of
        // their types.
        db::DataSet *ds = page->findChild<DBGridEh *>(QStringLiteral("DBGrid"))->dataSet();
        ASSERT_NE(ds, nullptr) << item;
        bool waiting = false;
        // The please-wait window is up only while the list reopens and is gone once click()
        // returns, so it has to be looked for from inside the dataset's change notices. The flag
        // is or-ed, so one sighting is enough and later notices cannot clear it.
        const int listener = ds->addListener([&](const db::DataSetChange &) {
            for (QWidget *top : QApplication::topLevelWidgets())
                waiting = waiting || (qobject_cast<TfrmProcess *>(top) && top->isVisible());
        });
        page->findChild<QToolButton *>(QStringLiteral("btnRefresh"))->click();
        // The listener holds a reference to a local of this pass, so it must be removed before the
        // pass ends.
        ds->removeListener(listener);
        EXPECT_TRUE(waiting) << item;
    }
}

// A refresh that fails takes the please-wait window down before its error box shows, on every
// master page; the goods list shows its prices in the settings' mask as they stand at 刷新.
TEST_F(MasterPagesTest, AFailedRefreshClosesThePleaseWaitWindowFirst)
{
    // Looks for the please-wait window at the very moment a message box is raised, which cannot be
    // done after the click has returned. The call is then passed on, so the prompt is still
    // recorded and answered as usual.
    struct Watching : ScriptedDialogs {
        bool waitingAtBox = false;
        bool box(const Dialogs::Prompt &p) override
        {
            for (QWidget *top : QApplication::topLevelWidgets())
                waitingAtBox = waitingAtBox || (qobject_cast<TfrmProcess *>(top) && top->isVisible());
            return ScriptedDialogs::box(p);
        }
    };
    const struct {
        const char *item, *table;
    } pages[] = {{"mmSpInfo", "ZlSpInfo"}, {"mmCustom", "ZlCustom"}, {"mmEmp", "ZlEmployee"},
                 {"mmCkInfo", "ZlCKInfo"}, {"mmBank", "ZlBank"},       {"mmFeeClass", "ZlFeeClass"}};
    for (const auto &[item, table] : pages) {
        w->clickMenuItem(QString::fromLatin1(item));
        QWidget *page = w->pageAt(w->tabs()->currentIndex());
        ASSERT_NE(page, nullptr) << item;
        // With its table renamed, the page's query fails on reopening. Renaming it back afterwards
        // restores the rows and the structure for the later passes.
        con().exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(QLatin1String(table)));
        {
            // The watcher receives the prompts for this block only. Once it is destroyed, the
            // fixture's own handler has to be put back by hand, or later prompts would have
            // nowhere to go.
            Watching watching;
            page->findChild<QToolButton *>(QStringLiteral("btnRefresh"))->click();
            // One failure gives one box; a second would mean the error was reported twice.
            EXPECT_EQ(watching.prompts.size(), 1u) << item;
            EXPECT_FALSE(watching.waitingAtBox) << item;
        }
        Dialogs::setHandler(dialogs.get());
        con().exec(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(QLatin1String(table)));
    }

    con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, SpOutPrice, SpState, ClassID) "
                              "VALUES ('S1', '甲', 12.3456, 1, '启用', 0)"));
    w->clickMenuItem(QStringLiteral("mmSpInfo"));
    auto *goods = w->pageAt(w->tabs()->currentIndex())->findChild<DBGridEh *>(QStringLiteral("DBGrid"));
    // Looked up by field name, so the test does not depend on the order of the columns.
    const int price = goods->columnIndex(QStringLiteral("SpPrice"));
    // The same stored price 12.3456 is shown under both masks: "0.00" rounds it to 12.35 and
    // "0.0000" shows it whole. The page stays open throughout, so the mask must be read again on
    // each refresh.
    for (const char *mask : {"0.00", "0.0000"}) {
        G.PriceSet = QString::fromLatin1(mask);
        w->pageAt(w->tabs()->currentIndex())->findChild<QToolButton *>(QStringLiteral("btnRefresh"))->click();
        ASSERT_TRUE(goods->dataSet()->Locate(QStringLiteral("SpCode"), QStringLiteral("S1")));
        // RecNo() serves as the model's row, so it counts from zero. The mask of four characters
        // is "0.00".
        EXPECT_EQ(goods->model()->index(goods->dataSet()->RecNo(), price).data().toString(),
                  QString::fromLatin1(mask).size() == 4 ? QStringLiteral("12.35") : QStringLiteral("12.3456"));
    }
}

// The field box takes no typed character but lets the keys through that leave it or open it;
// a reloaded tree shows its root chosen and the list follows; a click on the chosen root
// after a search lists every partner again.
TEST_F(MasterPagesTest, FieldBoxKeysAndTheTreeTheListFollows)
{
    // K2 belongs to this category, while K1 has ClassID 0 and so belongs to none; only the root
    // can list both.
    const int other = addClass(QStringLiteral("ZlCustomClass"), QStringLiteral("供应商"));
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K1', '东方公司', '启用', 0)"));
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K2', '西山公司', '启用', :k)"),
               {{QStringLiteral(":k"), other}});
    w->clickMenuItem(QStringLiteral("mmCustom"));
    auto *page = w->openPage<TfrmZlCustom>();
    ASSERT_NE(page, nullptr);
    db::DataSet &ds = dm->dsQryZlCustom;

    page->cbbField->showPopup();
    page->cbbField->hidePopup();
    page->cbbField->setCurrentIndex(0);
    page->cbbField->setFocus();
    QTest::keyClicks(page->cbbField, QStringLiteral("z"));
    // An ordinary combo box uses typed characters to jump to a matching entry, which would change
    // the search field unnoticed.
    EXPECT_EQ(page->cbbField->currentIndex(), 0) << "a typed character is ignored";
    QTest::keyClick(page->cbbField, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), page->cbbField) << "Tab leaves";
    page->cbbField->setFocus();
    QTest::keyClick(page->cbbField, Qt::Key_Backtab);
    EXPECT_NE(QApplication::focusWidget(), page->cbbField) << "Shift+Tab leaves";
    // F4 and Alt+Down are the two keys that open the list, so the filter on typed keys must let
    // both through.
    for (const auto &[key, mods] : {std::pair{Qt::Key_F4, Qt::KeyboardModifiers{}}, std::pair{Qt::Key_Down, Qt::KeyboardModifiers{Qt::AltModifier}}}) {
        page->cbbField->setFocus();
        QTest::keyClick(page->cbbField, key, mods);
        EXPECT_TRUE(page->cbbField->view()->isVisible()) << "the list drops down";
        // Closed before the next pass, or the next key would go to the open list and the
        // visibility check would prove nothing.
        page->cbbField->hidePopup();
    }

    // Narrowing the list to one partner first makes the two after the reload a real change.
    page->tvClass->setCurrentItem(node(page->tvClass, QStringLiteral("供应商")));
    ASSERT_EQ(ds.RecordCount(), 1);
    page->findChild<QAction *>(QStringLiteral("N16"))->trigger();
    // Compared with a freshly fetched root, since the reload may have replaced the tree's items.
    EXPECT_EQ(page->tvClass->currentItem(), page->tvClass->topLevelItem(0));
    EXPECT_EQ(ds.RecordCount(), 2) << "the root lists every partner";

    page->cbbField->setCurrentIndex(page->cbbField->findText(QStringLiteral("编码")));
    ASSERT_GE(page->cbbField->currentIndex(), 0);
    page->edtKey->setText(QStringLiteral("K2"));
    page->btnSearch->click();
    ASSERT_EQ(ds.RecordCount(), 1);
    QTreeWidgetItem *root = page->tvClass->topLevelItem(0);
    // The root is already the current item, so setCurrentItem would signal no change; only a real
    // click can bring the full list back. visualItemRect gives viewport coordinates, which is why
    // the click goes to the viewport.
    QTest::mouseClick(page->tvClass->viewport(), Qt::LeftButton, {}, page->tvClass->visualItemRect(root).center());
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(MasterPagesTest, DefaultWarehouseAndHandlerFollowTheBoxesAtOnce)
{
    const int dept = addClass(QStringLiteral("ZlEmployeeClass"), QStringLiteral("仓储部"));
    w->clickMenuItem(QStringLiteral("mmCkInfo"));
    auto *ck = w->openPage<TfrmZlCKInfo>();
    ASSERT_NE(ck, nullptr);
    onNextModal<TfrmEditCKInfo>([](TfrmEditCKInfo *dlg) {
        // In this dialog edtCode takes the warehouse's name, which is stored in CKName.
        dlg->edtCode->setText(QStringLiteral("总仓"));
        dlg->edtCKMan->setText(QStringLiteral("张三"));
        dlg->edtLinkman->setText(QStringLiteral("李四"));
        dlg->btnDefault->setChecked(true);
        dlg->btnSaveClick();
        dlg->close();
    });
    ck->btnAdd->click();
    const int id = con().scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = '总仓'")).toInt();
    // The default warehouse is given as id and name, for example "1)总仓" for an id of 1, while the
    // settings file checked further down holds the bare name.
    EXPECT_EQ(dm->GetDefaultCK(), QStringLiteral("%1)总仓").arg(id));

    w->clickMenuItem(QStringLiteral("mmEmp"));
    auto *emp = w->openPage<TfrmZlEmployee>();
    ASSERT_NE(emp, nullptr);
    onNextModal<TfrmEditEmployee>([dept](TfrmEditEmployee *dlg) {
        dlg->edtCode->setText(QStringLiteral("E1"));
        dlg->edtName->setText(QStringLiteral("张三"));
        // The department's box takes the same form of id, bracket and name.
        dlg->edtClass->setText(QStringLiteral("%1)仓储部").arg(dept));
        dlg->btnDefault->setChecked(true);
        dlg->btnSaveClick();
        dlg->close();
    });
    emp->btnAdd->click();
    EXPECT_EQ(G.DefaultEmp, QStringLiteral("张三"));
    // The file is opened afresh here, so both defaults must have been written at the time of
    // saving and not when the program ends.
    const IniFile ini(G.settingsPath());
    EXPECT_EQ(ini.readString(QStringLiteral("SysSet"), QStringLiteral("DefaultEmp")), QStringLiteral("张三"));
    EXPECT_EQ(ini.readString(QStringLiteral("SysSet"), QStringLiteral("DefaultCK")), QStringLiteral("总仓"));
}

TEST_F(MasterPagesTest, APriceTypedInTheGridAndSavedIsTheSalePriceOfPolicyFour)
{
    con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpOutPrice) VALUES ('S1', '螺丝', 5), ('S2', '螺母', 3)"));
    // Both the code and the name contain a closing bracket on purpose. The node reads
    // "K(1))东方)公司", so cutting it at the first bracket would give the code "K(1", which no partner
    // has.
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, ClassID) VALUES ('K(1)', '东方)公司', 1)"));
    w->clickMenuItem(QStringLiteral("mmCustomPrice"));
    auto *page = w->openPage<TfrmCustomPrice>();
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem *cus = node(page->TreeView1, QStringLiteral("K(1))东方)公司"));
    ASSERT_NE(cus, nullptr);
    page->TreeView1->setCurrentItem(cus);
    // The customer has no prices of their own yet, but both goods are listed, ready to be priced.
    ASSERT_EQ(dm->cdsCustomPrice.RecordCount(), 2);

    // Row 0 and column 5 are the price cell of the first item; the dataset is read with the same
    // pair below.
    const QModelIndex cell = page->DBGridEh1->model()->index(0, 5);
    page->DBGridEh1->setCurrentIndex(cell);
    page->DBGridEh1->edit(cell);
    // The in-place editor is created by edit() as a child of the viewport, so it can be found only
    // after that call.
    auto *editor = page->DBGridEh1->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Selecting everything makes the typed figure replace the old price instead of being added to
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("4.25"));
    // Return commits the editor; only then does the dataset hold the figure that the save button
    // stores.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(dm->cdsCustomPrice.Value(0, 5).toDouble(), 4.25);
    page->BitBtn4->click();
    EXPECT_EQ(dialogs->texts().back(), QStringLiteral("客户销售价格订制成功。"));

    G.SXPrice = 4;
    // Raw money counts ten-thousandths, so 42500 is 4.25. The code K(1) is passed whole, brackets
    // included.
    EXPECT_EQ(dm->GetSXPrice(QStringLiteral("K(1)"), QStringLiteral("S1"), 0), db::Money::fromRaw(42500));
    // S2 was not retyped, so the customer still gets its ordinary sale price of 3.
    EXPECT_EQ(dm->GetSXPrice(QStringLiteral("K(1)"), QStringLiteral("S2"), 0), db::Money::fromInt(3));
}

} // namespace

// Every master dialog's box whose stored column is shorter than a paste keeps a
// 10,000-character paste, and the save refuses it naming the box and the column's size;
// nothing is stored.
TEST_F(MasterPagesTest, ALongPasteIsKeptAndRefusedNamingTheBoxAndItsSize)
{
    // One box of a dialog: its object name, the caption the refusal must quote, and the most
    // characters its column takes.
    struct Box {
        const char *name, *caption;
        int limit;
    };
    const struct {
        const char *item, *table;
        std::vector<Box> boxes;
    } pages[] = {
        {"mmCkInfo", "ZlCKInfo",
         {{"edtCode", "仓库名称", 50}, {"edtCKMan", "仓管员", 50}, {"edtLinkman", "联系人", 50},
          {"edtPhone", "联系电话", 50}, {"edtAddr", "所在位置", 50}, {"edtNote", "备注说明", 50}}},
        {"mmBank", "ZlBank",
         {{"edtName", "帐户名称", 50}, {"edtCode", "银行帐号", 50}, {"edtMan", "开户人", 50},
          {"edtAddr", "开户地址", 50}, {"edtNote", "备注说明", 255}}},
        {"mmFeeClass", "ZlFeeClass", {{"edtCode", "费用名称", 255}}},
        {"mmCustom", "ZlCustom",
         {{"edtCode", "编码", 50}, {"edtName", "名称", 50}, {"edtMan", "联系人", 50}, {"edtPhone", "联系电话", 50},
          {"edtAddr", "联系地址", 50}, {"edtFax", "传真号码", 50}, {"edtEmail", "电子邮箱", 50},
          {"edtUrl", "网站地址", 50}, {"edtBank", "开户行", 255}, {"edtAcc", "银行帐号", 255},
          {"edtTax", "企业税号", 255}, {"edtRemark", "备注说明", 50}}},
        {"mmEmp", "ZlEmployee",
         {{"edtCode", "职员工号", 50}, {"edtName", "职员姓名", 50}, {"edtPhone", "联系电话", 50},
          {"edtAddr", "联系地址", 50}}},
    };
    const QString pasted(10000, u'长');
    for (const auto &p : pages) {
        SCOPED_TRACE(p.item);
        w->clickMenuItem(QString::fromLatin1(p.item));
        QWidget *page = w->pageAt(w->tabs()->currentIndex());
        ASSERT_NE(page, nullptr);
        auto *add = page->findChild<QToolButton *>(QStringLiteral("btnAdd"));
        ASSERT_NE(add, nullptr);
        // Compared again after the dialog has closed, so that any refused save that stored a row
        // would be noticed.
        const int before = countOf(con(), QString::fromLatin1(p.table));
        // The checks sit inside the script, so without this flag a dialog that never opened would
        // let the test pass.
        bool opened = false;
        // The dialogs of all five pages derive from this base class, so one script serves them
        // all.
        onNextModal<TfrmBaseBaseInfoInput>([&](TfrmBaseBaseInfoInput *dlg) {
            opened = true;
            for (const Box &b : p.boxes) {
                auto *box = dlg->findChild<QLineEdit *>(QLatin1String(b.name));
                ASSERT_NE(box, nullptr) << b.name;
                // setText cuts a text to the box's maximum length if it has one, so finding the
                // whole paste afterwards shows that nothing was dropped silently.
                box->setText(pasted);
                dialogs->clear();
                dlg->btnSave->click();
                // Exactly one message is expected although the required boxes are empty, so length
                // is checked before emptiness. For edtName of ZlBank it reads "帐户名称不能超过50个字符。".
                EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("%1不能超过%2个字符。").arg(QString::fromUtf8(b.caption)).arg(b.limit)});
                EXPECT_EQ(box->text(), pasted) << b.name;
                // Emptied again, so that the next pass has a single box that is too long and the
                // message can only mean that one.
                box->clear();
            }
            // A letter beyond the first plane is one letter, as the column counts it: a note of
            // 255 of them is not too long (the empty name is what this save is refused for).
            if (QLatin1String(p.table) == QLatin1String("ZlBank")) {
                // This character takes two UTF-16 units in a QString, so 255 of them have a size()
                // of 510. A check on size() would wrongly refuse the note against the limit of
                // 255.
                const char32_t wide = U'\U00020000';
                QString note;
                for (int i = 0; i < 255; ++i)
                    note += QString::fromUcs4(&wide, 1);
                dlg->findChild<QLineEdit *>(QStringLiteral("edtNote"))->setText(note);
                dialogs->clear();
                dlg->btnSave->click();
                EXPECT_FALSE(dialogs->texts().join(u'\n').contains(QStringLiteral("不能超过"))) << dialogs->texts().join(u'\n').toStdString();
            }
            dlg->close();
        });
        add->click();
        EXPECT_TRUE(opened);
        EXPECT_EQ(countOf(con(), QString::fromLatin1(p.table)), before);
    }
}
