/*
 * Runs a list page over a database table and checks the way from the user's action to the rows
 * shown: searching, deleting, footer figures and the column layout kept between two openings. The
 * page tests run on both database engines, so the sample table takes its column types from
 * Dialect. The dataset belongs to the fixture and outlives the page, while closing a page writes
 * its layout under GridDB, where the next opening reads it. The last tests need no database: they
 * use the grid over a dataset in memory, and SplitToList alone.
 */
#include "core/data/Dialect.h"
#include "core/forms/GridLayout.h"
#include "core/system/IniFile.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "core/forms/TfrmSetCol.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Printers.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// A sample goods-like table, a table that uses its rows, and a list page over them.
void createSampleTables(db::Connection &c)
{
    // All placeholders are filled by one arg call, so %2 serves both Code and Name.
    const db::Engine e = c.engine();
    c.exec(QStringLiteral("CREATE TABLE TGoods (ID %1, Code %2, Name %2, Qty %3, Amount %4, dDate %5)")
               .arg(Dialect::autoIncPrimaryKey(e), Dialect::textType(e), Dialect::floatType(e),
                    Dialect::moneyType(e), Dialect::dateTimeType(e)));
    c.exec(QStringLiteral("CREATE TABLE TUse (GoodsID INTEGER)"));
}

// Values are bound and not pasted into the SQL, so names with a quote or a percent sign, which the
// search test needs, are stored as given.
void addGoods(db::Connection &c, const QString &code, const QString &name, double qty, double amount,
              const QDateTime &when = QDateTime(QDate(2026, 12, 1), QTime(10, 0)))
{
    c.exec(QStringLiteral("INSERT INTO TGoods (Code, Name, Qty, Amount, dDate) VALUES (:c, :n, :q, :a, :d)"),
           {{":c", code}, {":n", name}, {":q", qty}, {":a", amount}, {":d", when}});
}

class SamplePage : public TfrmBaseBaseInfoLeftManager {
public:
    explicit SamplePage(db::DataSet *ds)
    {
        // The layout file is named after the object name, here GridDB/frmSample.db.
        setObjectName(QStringLiteral("frmSample"));
        setWindowTitle(QStringLiteral("样例资料"));
        MasterPage p;
        p.dataSet = ds;
        p.table = QStringLiteral("TGoods");
        p.keyField = QStringLiteral("ID");
        // The tests address columns by their place in this list: Code 0, Name 1, Qty 2, Amount 3,
        // dDate 4. ID is the key and is not shown. Inserting a column shifts the numbers used
        // below.
        p.columns = {{QStringLiteral("Code"), QStringLiteral("编码")},
                     {QStringLiteral("Name"), QStringLiteral("名称")},
                     {QStringLiteral("Qty"), QStringLiteral("数量")},
                     {QStringLiteral("Amount"), QStringLiteral("金额")},
                     {QStringLiteral("dDate"), QStringLiteral("录入日期")}};
        // IDs rise with each insert, so rows are listed in the order the tests add them; the
        // expected name lists count on that.
        p.orderBy = QStringLiteral(" ORDER BY ID");
        p.noRowMessage = QStringLiteral("当前没有记录。");
        // A row in TUse whose GoodsID equals the ID of a goods row blocks the deletion of that
        // row.
        p.usedBy = {{QStringLiteral("TUse"), QStringLiteral("GoodsID")}};
        p.usedMessage = QStringLiteral("该资料已经开始在使用，不能删除。");
        p.deleteQuestion = QStringLiteral("是否真的要删除当前记录？");
        setPage(p);
        setSearchFields({{QStringLiteral("Name"), QStringLiteral("名称")},
                         {QStringLiteral("dDate"), QStringLiteral("录入日期")}});
    }
    using TfrmBaseBaseInfoLeftManager::DelRecord;
    // Counts the calls in place of opening an entry dialog, so a test can see whether an edit was
    // asked for.
    void EditRecord() override { ++edits; }
    int edits = 0;

    // Chooses a search field as the user does: drop the box down, pick the caption.
    void search(const QString &caption, const QString &text, bool exact)
    {
        cbbField->showPopup();
        cbbField->hidePopup();
        // An unknown caption gives -1 and leaves the box without a choice, so a misspelt caption
        // in a test does not search another field.
        cbbField->setCurrentIndex(cbbField->findText(caption));
        edtKey->setText(text);
        cbxLike->setChecked(exact);
        btnSearch->click();
    }
};

// Reads rows by number and leaves the current record where it is. The list has the order the
// dataset holds at the moment, so it shows the effect of a sort as well.
QStringList column(const db::DataSet &ds, const QString &field)
{
    QStringList out;
    const int f = ds.FieldIndex(field);
    for (int r = 0; r < ds.RecordCount(); ++r)
        out << ds.Value(r, f).toString();
    return out;
}

class ListPageTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be looked for here before con() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        createSampleTables(con());
        // Made beforehand, since the layout files go into this folder.
        QDir().mkpath(path(QStringLiteral("GridDB")));
        ds.setConnection(&con());
        ds.setDesignText(QStringLiteral("SELECT * FROM TGoods"));
    }
    void TearDown() override
    {
        // The page goes before the dataset it shows is closed and before the base class ends the
        // connection. After closePage the pointer is null and delete does nothing.
        delete page.data();
        ds.Close();
        BothEngines::TearDown();
    }
    // Holds one page at a time: a second call without closePage in between would lose track of the
    // first page.
    SamplePage *openPage()
    {
        page = new SamplePage(&ds);
        page->show();
        return page;
    }
    // Pointers taken from openPage are dead after this call, so the tests assign p again from the
    // next opening.
    void closePage()
    {
        page->close();
        // No event loop runs here, so the deferred deletion is delivered by hand; the old page is
        // gone before a new one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    db::DataSet ds;
    QPointer<SamplePage> page;
};

TEST_P(ListPageTest, LayoutIsWrittenOnCloseAndRestoredOnOpen)
{
    addGoods(con(), "A1", "螺丝", 1, 2);
    SamplePage *p = openPage();
    // First opening on this workstation: every column 100 wide.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(p->DBGrid->columnWidth(c), 100) << c;
    p->DBGrid->setColumnWidth(1, 180);
    p->DBGrid->setColumnVisible(3, false);
    // Column 2 moves to the first place and pushes column 0 to the second, which is what the last
    // two checks expect after reopening.
    p->DBGrid->setVisualPosition(2, 0);
    closePage();
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("GridDB/frmSample.db"))));

    p = openPage();
    EXPECT_EQ(p->DBGrid->columnWidth(1), 180);
    EXPECT_FALSE(p->DBGrid->columnVisible(3));
    EXPECT_TRUE(p->DBGrid->columnVisible(1));
    EXPECT_EQ(p->DBGrid->visualPosition(2), 0);
    EXPECT_EQ(p->DBGrid->visualPosition(0), 1);
}

TEST_P(ListPageTest, ColumnHiddenInTheColumnDialogStaysHiddenAfterReopening)
{
    SamplePage *p = openPage();
    TfrmSetCol dlg;
    dlg.Fill(p->DBGrid);
    ASSERT_EQ(dlg.lView->topLevelItemCount(), 5);
    EXPECT_EQ(dlg.lView->topLevelItem(1)->text(1), QStringLiteral("名称"));
    // Unchecking changes only the dialog's own list; the grid follows when the choice is saved and
    // confirmed.
    dlg.lView->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dialogs->answers = {false};
    dlg.btnSaveClick();
    EXPECT_TRUE(p->DBGrid->columnVisible(1));   // "no" leaves the grid as it was
    // The single scripted "no" is used up, and this save goes through, as the hidden column shows.
    dlg.btnSaveClick();
    EXPECT_FALSE(p->DBGrid->columnVisible(1));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("设置成功。")));
    closePage();
    p = openPage();
    EXPECT_FALSE(p->DBGrid->columnVisible(1));
    EXPECT_TRUE(p->DBGrid->columnVisible(0));
}

TEST_P(ListPageTest, RightsThatHideTheEditButtonSilenceItsItemAndTheDoubleClick)
{
    addGoods(con(), "A1", "甲", 1, 1);
    SamplePage *p = openPage();
    // Items are found by position, so the caption is checked before the item is used; a changed
    // menu order stops the test here.
    QAction *editItem = p->PopupMenu->actions().at(1);
    ASSERT_EQ(editItem->text(), QStringLiteral("修改记录"));
    editItem->trigger();
    emit p->DBGrid->rowDoubleClicked(0);
    // One edit came from the menu item and one from the double click. Once the button is hidden
    // both ways are dead, and the count stays at 2.
    EXPECT_EQ(p->edits, 2);
    p->btnMod->hide();
    editItem->trigger();
    emit p->DBGrid->rowDoubleClicked(0);
    EXPECT_EQ(p->edits, 2);
}

// A layout file that is there but cannot be read is no layout: every column 100 wide.
TEST_P(ListPageTest, AnUnreadableLayoutFileGivesTheDefaultWidths)
{
    // A folder is made where the layout file belongs, so the path exists but cannot be opened as a
    // file.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("GridDB/frmSample.db"))));
    SamplePage *p = openPage();
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(p->DBGrid->columnWidth(c), 100) << c;
}

TEST_P(ListPageTest, ClosingWithTheDatasetClosedKeepsTheEarlierLayout)
{
    IniFile ini(path(QStringLiteral("GridDB/frmSample.db")));
    // The middle number comes back as the width of column 1, which is 150 and not the default 100.
    ini.writeString(QStringLiteral("dbgridparams"), QStringLiteral("name"), QStringLiteral("0,150,1"));
    ASSERT_TRUE(ini.save());
    SamplePage *p = openPage();
    // Read without regard to case of the section.
    EXPECT_EQ(p->DBGrid->columnWidth(1), 150);
    p->DBGrid->setColumnWidth(1, 60);
    // With its dataset closed the page must not write its layout, so the width of 60 set just
    // above never reaches the file.
    ds.Close();
    closePage();
    // A new IniFile reads from disk; the object used above still holds what it wrote itself.
    EXPECT_EQ(IniFile(path(QStringLiteral("GridDB/frmSample.db"))).readString(QStringLiteral("DBGridParams"),
                                                                             QStringLiteral("Name")),
              QStringLiteral("0,150,1"));
}

TEST_P(ListPageTest, SearchBindsTypedTextIncludingQuotesAndWildcards)
{
    addGoods(con(), "A1", "O'Brien", 1, 1);
    addGoods(con(), "A2", "Obi", 1, 1);
    addGoods(con(), "A3", "50%off", 1, 1);
    addGoods(con(), "A4", "500", 1, 1);
    SamplePage *p = openPage();
    ASSERT_EQ(ds.RecordCount(), 4);

    struct Case {
        const char *text;
        bool exact;
        QStringList names;
    };
    // If % worked as a wildcard, "50%" would find "500" too. An empty text sets no condition, even
    // with the exact box ticked, so all four names come back.
    const Case cases[] = {
        {"O'B", false, {"O'Brien"}},
        {"o'brien", false, {"O'Brien"}},      // contains-search ignores case
        {"O'Brien", true, {"O'Brien"}},
        {"O'Bri", true, {}},
        {"50%", false, {"50%off"}},           // % is a character, not a wildcard
        {"", true, {"O'Brien", "Obi", "50%off", "500"}},
    };
    for (const Case &c : cases) {
        p->search(QStringLiteral("名称"), QString::fromUtf8(c.text), c.exact);
        EXPECT_EQ(column(ds, QStringLiteral("Name")), c.names) << c.text;
    }
    // A search text that broke the SQL or was refused would have left a prompt behind.
    EXPECT_TRUE(dialogs->prompts.empty());
}

TEST_P(ListPageTest, DateSearchTakesTheWholeDayAndRefusesBadDates)
{
    // The three rows sit on the edges of the day: its first second, its last second and the next
    // midnight. The search must take the first two and leave out the third.
    addGoods(con(), "A1", "早", 1, 1, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    addGoods(con(), "A2", "晚", 1, 1, QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59)));
    addGoods(con(), "A3", "次日", 1, 1, QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
    SamplePage *p = openPage();
    p->search(QStringLiteral("录入日期"), QStringLiteral("2026-12-01"), false);
    EXPECT_EQ(column(ds, QStringLiteral("Name")), (QStringList{"早", "晚"}));

    // There is no month 13, so the text is refused before the list is touched, and the two rows of
    // the search before remain.
    p->search(QStringLiteral("录入日期"), QStringLiteral("2026-13-01"), false);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01")));
    EXPECT_EQ(ds.RecordCount(), 2);   // the list stays as it was
}

TEST_P(ListPageTest, SearchWithoutAFieldAsksForOne)
{
    SamplePage *p = openPage();
    // The field box is left as the page opens it, with nothing chosen; a text alone must not start
    // a search.
    p->edtKey->setText(QStringLiteral("x"));
    p->btnSearch->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择查询字段。")));
}

TEST_P(ListPageTest, FooterSumsTheListedTitles)
{
    addGoods(con(), "A1", "甲", 1.5, 10.25);
    addGoods(con(), "A2", "乙", 2, 0.0001);
    SamplePage *p = openPage();
    // Titles are given by caption, parted by commas, and not by field name.
    dm->DBGridEhSum(p->DBGrid, QStringLiteral("数量,金额"), fvtSum);
    ASSERT_TRUE(p->DBGrid->footerVisible());
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(p->DBGrid->footerText(1), QString());
    // 1.5 + 2 with the two decimals used when no format is set.
    EXPECT_EQ(p->DBGrid->footerText(2), QStringLiteral("3.50"));
    // With two decimals 10.25 + 0.0001 would read 10.25; four places bring the small part to
    // light.
    p->DBGrid->setDisplayFormat(QStringLiteral("Amount"), QStringLiteral("0.0000"));
    EXPECT_EQ(p->DBGrid->footerText(3), QStringLiteral("10.2501"));

    // A new row is summed at once.
    addGoods(con(), "A3", "丙", 1, 1);
    // Refreshing reads the new row, and the sum goes from 3.50 to 4.50 without another call of
    // DBGridEhSum.
    p->btnRefresh->click();
    EXPECT_EQ(p->DBGrid->footerText(2), QStringLiteral("4.50"));

    // The caption stands under the first column shown where it sums nothing: a first column
    // with a figure of its own shows the figure, and the caption none.
    dm->DBGridEhSum(p->DBGrid, QStringLiteral("编码"), fvtCount);
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("3"));
    // -1 means that no column carries the caption.
    EXPECT_EQ(p->DBGrid->captionColumn(), -1);
    // Name now stands first and sums nothing, so the caption moves under it while Code keeps its
    // count of 3.
    p->DBGrid->setVisualPosition(1, 0);
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("3"));
    EXPECT_EQ(p->DBGrid->footerText(1), QStringLiteral("合计"));
    p->DBGrid->setVisualPosition(2, 0);   // 数量, summed
    // The later call for 编码 added a figure and did not drop the earlier ones: 数量 is still summed.
    EXPECT_EQ(p->DBGrid->footerText(2), QStringLiteral("4.50"));
    EXPECT_EQ(p->DBGrid->footerText(1), QString());
}

TEST_P(ListPageTest, UsedRecordIsNotDeletedAndAnUnusedOneIs)
{
    addGoods(con(), "A1", "甲", 1, 1);
    addGoods(con(), "A2", "乙", 1, 1);
    // The ID is looked up, since the database assigns it.
    const int usedId = con().scalar(QStringLiteral("SELECT ID FROM TGoods WHERE Code = 'A1'")).toInt();
    con().exec(QStringLiteral("INSERT INTO TUse (GoodsID) VALUES (:id)"), {{":id", usedId}});
    SamplePage *p = openPage();
    // DelRecord works on the current row, so the row is located first.
    ASSERT_TRUE(ds.Locate(QStringLiteral("Code"), QStringLiteral("A1")));
    p->DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该资料已经开始在使用，不能删除。")));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TGoods")).toInt(), 2);

    dialogs->answers = {false};
    ASSERT_TRUE(ds.Locate(QStringLiteral("Code"), QStringLiteral("A2")));
    p->DelRecord();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TGoods")).toInt(), 2);
    dialogs->answers = {true};
    // No new Locate is needed: after the refused question A2 is still the current row.
    p->DelRecord();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TGoods")).toInt(), 1);
    EXPECT_EQ(column(ds, QStringLiteral("Code")), QStringList{"A1"});
}

// Tests written with TEST_P run only once their suite is instantiated.
INSTANTIATE_BOTH_ENGINES(ListPageTest);

// ------------------------------------------------------------ grid alone

class GridTest : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        ds.CreateDataSet({QStringLiteral("Name"), QStringLiteral("Qty")},
                         {QMetaType(QMetaType::QString), QMetaType(QMetaType::Double)});
        // The rows start in neither rising nor falling order, by name or by quantity, so a sort
        // that does nothing cannot pass.
        for (const auto &[n, q] : std::vector<std::pair<QString, double>>{{"b", 2}, {"a", 3}, {"c", 1}})
            ds.AppendRecord({n, q});
        grid.setDataSet(&ds);
    }
    // Declared before grid, so it is destroyed after the grid that shows it.
    db::DataSet ds;
    DBGridEh grid;
};

TEST_F(GridTest, TitleClicksSortByTheMarkerRule)
{
    // Text column: descending, descending again, then ascending; and so on alternating.
    const QStringList byName[] = {{"c", "b", "a"}, {"c", "b", "a"}, {"a", "b", "c"}, {"c", "b", "a"}};
    for (const auto &expected : byName) {
        // The marker carries over from click to click, which is why four clicks on the same title
        // give the orders listed above.
        grid.titleClick(0);
        EXPECT_EQ(column(ds, QStringLiteral("Name")), expected);
    }
    // Any other column: descending first, then alternating; the name column's marker is cleared.
    grid.titleClick(1);
    // A double turns into text without trailing zeros, so 3.0 compares as "3".
    EXPECT_EQ(column(ds, QStringLiteral("Qty")), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(grid.sortMarker(0), smNoneEh);
    grid.titleClick(1);
    EXPECT_EQ(column(ds, QStringLiteral("Qty")), (QStringList{"1", "2", "3"}));
}

TEST_F(GridTest, SelectionAndCurrentRowFollowEachOther)
{
    // Record numbers start at 0 and match the grid's rows: 2 is the third row.
    ds.setRecNo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(ds.RecNo(), 1);
    grid.selectAll();
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{0, 1, 2}));
}

TEST(SplitToList, UpperCasesPiecesButNotTheRest)
{
    // The empty piece between the two commas is dropped, the pieces that end at a separator are
    // upper-cased, and what follows the last separator stays as typed.
    EXPECT_EQ(SplitToList(QStringLiteral("qty,,amount,rest"), QStringLiteral(",")),
              (QStringList{"QTY", "AMOUNT", "rest"}));
    EXPECT_EQ(SplitToList(QStringLiteral("数量,金额"), QStringLiteral(",")), (QStringList{"数量", "金额"}));
}

} // namespace
