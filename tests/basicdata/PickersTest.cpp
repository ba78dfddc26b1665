/*
 * Operates the dialogs that pick goods, partners, employees, fees, order lines and past prices
 * with simulated clicks and keys, then checks the listed rows and the value handed back.
 * PickerTest supplies the insert helpers and a fixed clock; the order and price fixtures build on
 * it. The goods, order and price lists live in the shared module dm, while the partner, employee
 * and fee dialogs carry their own dataset. Rows are inserted before a dialog is shown, and the
 * dialog must be the active window before keys are sent to it. Calls through Pickers block in a
 * modal loop, so their clicks are queued beforehand.
 */
#include "basicdata/TfrmQueryPrice.h"
#include "basicdata/TfrmSelectCustom.h"
#include "basicdata/TfrmSelectDBill.h"
#include "basicdata/TfrmSelectEmp.h"
#include "basicdata/TfrmSelectFee.h"
#include "basicdata/TfrmSelectSp.h"
#include "basicdata/TradeHistory.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "tests/common/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Returns one field of the loaded rows as sorted text, so expectations do not depend on the order
// of the list. A closed dataset or an unknown field gives an empty list.
QStringList column(const db::DataSet &ds, const QString &field)
{
    QStringList out;
    const int f = ds.FieldIndex(field);
    for (int r = 0; ds.Active() && f >= 0 && r < ds.RecordCount(); ++r)
        out << ds.Value(r, f).toString();
    out.sort();
    return out;
}

// Finds a tree item by its exact name at any depth. The first match wins, and without a match the
// result is null.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Clicks a row of a grid in its first visible column.
void clickRow(DBGridEh *grid, int row, Qt::KeyboardModifiers mods = {})
{
    // A hidden column has no area to click, so the first visible one is looked for.
    int col = 0;
    while (col < grid->model()->columnCount() && grid->isColumnHidden(col))
        ++col;
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // grid itself.
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
}

// Shows a dialog as the active window, so the keys it previews reach its focused box.
void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    // The window system activates a window with a delay; keys sent before that could miss the
    // focused box.
    QTest::qWaitForWindowActive(&w);
}

// Types a fresh keyword into a box.
void typeInto(QLineEdit *box, const QString &text)
{
    // The focus is set first, so the keys land in the box that has just been emptied.
    box->setFocus();
    box->clear();
    typeText(box, text);
}

// Supplies the rows the picker tests list. Searchable texts are built from the code, so a hit in a
// brand, phone or address column points to one row.
class PickerTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Fixes today as 15 March 2026. The price dialog takes its default range from this, 1 to
        // 31 March, so the tests do not depend on the day they run.
        Clock::set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    }
    // Adds a category and returns its id. The id is read as the highest MainID, which works
    // because the new row's id is the largest in the table. A parent of 0 puts the category at the
    // top level.
    int addClass(const char *table, int parent, const QString &name)
    {
        con().exec(QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (:p, :n)").arg(QLatin1String(table)),
                   {{":p", parent}, {":n", name}});
        return con().scalar(QStringLiteral("SELECT MAX(MainID) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Adds an item whose brand and colour derive from its code: S02 gets 牌S02 and 色S02, which no
    // other item contains.
    void addGoods(const QString &code, const QString &name, int cls, const QString &state = QStringLiteral("启用"),
                  const QString &im = {}, const QString &kg = {}, const QString &sn = {})
    {
        con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpSN, IMCode, ClassID, SpState, "
                                  "SpPinPai, SpColor) VALUES (:c, :n, :k, :s, :i, :cls, :st, :b, :col)"),
                   {{":c", code}, {":n", name}, {":k", kg}, {":s", sn}, {":i", im}, {":cls", cls},
                    {":st", state}, {":b", QStringLiteral("牌") + code}, {":col", QStringLiteral("色") + code}});
    }
    // Adds a partner whose contact, phone and address derive from the code, K01 giving 0755-K01.
    // `ys` may be a null QVariant, to test a missing balance, and YfMoney is stored as null in
    // every case.
    void addPartner(const QString &code, const QString &name, int cls, const QString &state = QStringLiteral("启用"),
                    const QString &im = {}, const QVariant &ys = 0)
    {
        con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusMan, CusPhone, CusAddr, IMCode, ClassID, "
                                  "CusState, YsMoney, YfMoney, CusPrice) VALUES (:c, :n, :m, :p, :a, :i, :cls, :st, "
                                  ":ys, :yf, :pr)"),
                   {{":c", code}, {":n", name}, {":m", QStringLiteral("联系") + code},
                    {":p", QStringLiteral("0755-") + code}, {":a", QStringLiteral("地址") + code}, {":i", im},
                    {":cls", cls}, {":st", state}, {":ys", ys}, {":yf", QVariant()}, {":pr", QStringLiteral("0.95")}});
    }
    // Adds an employee, by default one in service. The state decides whether the pickers list the
    // row.
    void addEmployee(const QString &code, const QString &name, const QString &sex, int cls,
                     const QString &state = QStringLiteral("在职"), const QString &im = {})
    {
        con().exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpSex, ClassID, EmpState, IMCode) "
                                  "VALUES (:c, :n, :s, :cls, :st, :i)"),
                   {{":c", code}, {":n", name}, {":s", sex}, {":cls", cls}, {":st", state}, {":i", im}});
    }
    // A small goods tree: 五金 > 螺丝 > 细牙, 电器; one inactive item.
    void goodsFixture()
    {
        // The ids are passed down as parents, which makes the tree three levels deep, enough to
        // tell a search of direct children from one of all descendants.
        const int hw = addClass("ZlSpClass", 0, QStringLiteral("五金"));
        const int screw = addClass("ZlSpClass", hw, QStringLiteral("螺丝"));
        const int fine = addClass("ZlSpClass", screw, QStringLiteral("细牙"));
        const int el = addClass("ZlSpClass", 0, QStringLiteral("电器"));
        addGoods(QStringLiteral("S01"), QStringLiteral("扳手"), hw, QStringLiteral("启用"), QStringLiteral("BS"));
        // The specifications M8'x, 50% and a_b hold the characters that SQL gives a meaning: the
        // quote that ends a text, and the two LIKE wildcards.
        addGoods(QStringLiteral("S02"), QStringLiteral("螺钉"), screw, QStringLiteral("启用"), QStringLiteral("LD"),
                 QStringLiteral("M8'x"));
        addGoods(QStringLiteral("S03"), QStringLiteral("细牙螺钉"), fine, QStringLiteral("启用"), QStringLiteral("XYLD"),
                 QStringLiteral("50%"));
        addGoods(QStringLiteral("S04"), QStringLiteral("插座"), el, QStringLiteral("启用"), QStringLiteral("CZ"),
                 QStringLiteral("a_b"), QStringLiteral("6901234"));
        addGoods(QStringLiteral("S05"), QStringLiteral("旧扳手"), hw, QStringLiteral("停用"), QStringLiteral("JBS"));
    }
    QStringList listedGoods() { return column(dm->dsQrySelectSp, QStringLiteral("SpCode")); }
    void TearDown() override
    {
        // dm can be null when the base SetUp was skipped. Otherwise the shared list is closed
        // before the base fixture takes its environment down.
        if (dm)
            dm->dsQrySelectSp.Close();
        BothEngines::TearDown();
    }
};

// Runs one search after another in the same dialog, so each must replace the result before it. A
// hit may lie anywhere in the text: "ld" finds LD and XYLD, and "690123" finds 6901234. "bs" also
// occurs in JBS, the initials of the inactive S05, which must stay out.
TEST_P(PickerTest, GoodsSearchFindsEveryColumnLiterallyButNeverInactive)
{
    goodsFixture();
    TfrmSelectSp dlg;
    showActive(dlg);
    ASSERT_EQ(listedGoods(), (QStringList{"S01", "S02", "S03", "S04"}));
    const struct {
        const char *typed;
        QStringList codes;
    } cases[] = {
        {"bs", {"S01"}},            // pinyin initials typed in lower case
        {"ld", {"S02", "S03"}},
        {"xyld", {"S03"}},
        {"S04", {"S04"}},           // code
        {"螺钉", {"S02", "S03"}},   // name
        {"'", {"S02"}},             // specification with an apostrophe
        {"%", {"S03"}},             // "%" and "_" only as themselves
        {"_", {"S04"}},
        {"690123", {"S04"}},        // barcode
        {"牌S02", {"S02"}},         // brand
        {"色S03", {"S03"}},         // colour
        {"扳手", {"S01"}},          // the inactive 旧扳手 never
        {"zzz", {}},
    };
    for (const auto &c : cases) {
        dlg.edtSpKey->setFocus();
        typeInto(dlg.edtSpKey, QString::fromUtf8(c.typed));
        QTest::keyClick(dlg.edtSpKey, Qt::Key_Return);
        EXPECT_EQ(listedGoods(), c.codes) << c.typed;
    }
    // A blank keyword changes nothing.
    dlg.edtSpKey->setFocus();
    typeInto(dlg.edtSpKey, QStringLiteral("   "));
    QTest::keyClick(dlg.edtSpKey, Qt::Key_Return);
    // The list is still empty from "zzz". Had the blank keyword been searched for, the four active
    // items would have come back.
    EXPECT_EQ(listedGoods(), QStringList{});
    // Neither the searches without a hit nor the blank keyword may raise a message.
    EXPECT_TRUE(dialogs->prompts.empty());
}

// A category must list its own goods and those of the levels below: 五金 has S01 itself, S02 one
// level down and S03 two levels down. S05 is also filed under 五金 but is inactive.
TEST_P(PickerTest, GoodsCategoryListsItsDescendantsAndTheRootEverything)
{
    goodsFixture();
    TfrmSelectSp dlg;
    showActive(dlg);
    const struct {
        const char *category;
        QStringList codes;
    } cases[] = {
        {"五金", {"S01", "S02", "S03"}},
        {"螺丝", {"S02", "S03"}},
        {"细牙", {"S03"}},
        {"电器", {"S04"}},
        {"所有类别", {"S01", "S02", "S03", "S04"}},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *n = node(dlg.trvClass, QString::fromUtf8(c.category));
        ASSERT_NE(n, nullptr) << c.category;
        // The rectangle is empty for an item inside a collapsed branch, so the click relies on the
        // dialog showing its branches open.
        const QRect r = dlg.trvClass->visualItemRect(n);
        QTest::mouseClick(dlg.trvClass->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(listedGoods(), c.codes) << c.category;
    }
}

// Follows a selection from the keyword box to the caller. The dialog must hand over the returned
// code, the current record and the set of marked rows, and the three are checked separately.
TEST_P(PickerTest, GoodsPinyinEnterDownAndMultiSelectReachTheCaller)
{
    goodsFixture();
    QStringList selected;
    QString current;
    // selectGoods blocks until its dialog closes, so the steps are queued first and run inside its
    // event loop. The dialog is then found as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TfrmSelectSp *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        showActive(*dlg);
        typeInto(dlg->edtSpKey, QStringLiteral("ld"));
        QTest::keyClick(dlg->edtSpKey, Qt::Key_Return);
        // Down leaves the keyword box for the grid and empties the box, ready for the next
        // keyword.
        QTest::keyClick(dlg->edtSpKey, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), dlg->gdGrid);
        EXPECT_TRUE(dlg->edtSpKey->text().isEmpty());
        dlg->edtSpKey->setFocus();
        // "s0" occurs in each of the four active codes, which brings the whole list back for the
        // selection.
        typeInto(dlg->edtSpKey, QStringLiteral("s0"));
        QTest::keyClick(dlg->edtSpKey, Qt::Key_Return);
        ASSERT_EQ(dm->dsQrySelectSp.RecordCount(), 4);
        // Sorted by code so that row numbers mean fixed goods: row 0 is S01, row 2 is S03 and row
        // 3 is S04.
        dm->dsQrySelectSp.Sort(QStringLiteral("SpCode"), false);
        clickRow(dlg->gdGrid, 0);
        // Ctrl adds row 2 to row 0. Shift then extends from row 2 to row 3 and must keep row 0,
        // which leaves S01, S03 and S04 marked and S04 current.
        clickRow(dlg->gdGrid, 2, Qt::ControlModifier);
        clickRow(dlg->gdGrid, 3, Qt::ShiftModifier);
        QTest::mouseClick(dlg->btnSelect, Qt::LeftButton);
    });
    ::Pickers::GoodsRequest request;
    request.billType = QStringLiteral("SX");
    // The rows are read inside the callback, while the dialog's grid still exists. Value() reads
    // by row number and does not move the current record, so `current` is still the row clicked
    // last.
    request.onChosen = [&](DBGridEh *grid) {
        for (int row : grid->SelectedRows())
            selected << grid->dataSet()->Value(row, grid->dataSet()->FieldIndex(QStringLiteral("SpCode"))).toString();
        current = dm->dsQrySelectSp.AsString(QStringLiteral("SpCode"));
    };
    const auto code = ::Pickers::selectGoods(request);
    ASSERT_TRUE(code.has_value());
    // The returned code is that of the current row, not of the first marked one.
    EXPECT_EQ(*code, QStringLiteral("S04"));
    EXPECT_EQ(current, QStringLiteral("S04"));
    EXPECT_EQ(selected, (QStringList{"S01", "S03", "S04"}));
}

// The goods are sorted by one column: a title Ctrl+clicked, as a plain click, leaves no other
// column its marker.
TEST_P(PickerTest, GoodsTitleCtrlClickClearsTheOtherMarkers)
{
    goodsFixture();
    TfrmSelectSp dlg;
    showActive(dlg);
    QHeaderView *header = dlg.gdGrid->horizontalHeader();
    // Clicks the middle of a title, away from the edges where a drag would resize the column, and
    // returns the column's index for the marker checks.
    const auto clickTitle = [&](const char *field, Qt::KeyboardModifiers mods) {
        const int c = dlg.gdGrid->columnIndex(QLatin1String(field));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods,
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
        return c;
    };
    const int name = clickTitle("SpName", {});
    // ASSERT, because the last check would prove nothing if the name column had never had a
    // marker.
    ASSERT_NE(dlg.gdGrid->sortMarker(name), smNoneEh);
    const int code = clickTitle("SpCode", Qt::ControlModifier);
    EXPECT_NE(dlg.gdGrid->sortMarker(code), smNoneEh);
    EXPECT_EQ(dlg.gdGrid->sortMarker(name), smNoneEh);
}

// Row 1 is S02; Down moves to row 2, S03, and Enter accepts that row as the button would. The
// inner block destroys the first dialog before the second opens on the same shared list.
TEST_P(PickerTest, GoodsEnterInTheGridAddsTheRowAndEscCancels)
{
    goodsFixture();
    {
        TfrmSelectSp dlg;
        showActive(dlg);
        dm->dsQrySelectSp.Sort(QStringLiteral("SpCode"), false);
        clickRow(dlg.gdGrid, 1);
        QTest::keyClick(dlg.gdGrid, Qt::Key_Down);
        QTest::keyClick(dlg.gdGrid, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.GetSpCode(), QStringLiteral("S03"));
        EXPECT_TRUE(dlg.gdGrid->SelectedRows().contains(2));
    }
    TfrmSelectSp dlg;
    showActive(dlg);
    clickRow(dlg.gdGrid, 0);
    QTest::keyClick(dlg.gdGrid, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // A row had been clicked, yet after Esc no code may be left for a caller to use.
    EXPECT_EQ(dlg.GetSpCode(), QString());
}

// The purchase price shows for jh and RK, the sale price for SX and ck, and neither for other
// kinds or none. The mixed case in the table requires a comparison that ignores case.
TEST_P(PickerTest, PriceColumnsFollowTheBillKindOverTheSavedLayout)
{
    goodsFixture();
    const struct {
        const char *kind;
        bool purchase, sale;
    } cases[] = {{"jh", true, false}, {"RK", true, false}, {"SX", false, true}, {"ck", false, true},
                 {"TH", false, false}, {"", false, false}};
    // Each pass after the first opens over the layout saved by the one before. SX, for example,
    // follows RK, whose saved layout shows the purchase price and hides the sale price, so the
    // bill kind must override both.
    for (const auto &c : cases) {
        TfrmSelectSp dlg;
        dlg.BillType = QString::fromLatin1(c.kind);
        showActive(dlg);
        EXPECT_EQ(dlg.gdGrid->columnVisible(dlg.gdGrid->columnIndex(QStringLiteral("SpPrice"))), c.purchase) << c.kind;
        EXPECT_EQ(dlg.gdGrid->columnVisible(dlg.gdGrid->columnIndex(QStringLiteral("SpOutPrice"))), c.sale) << c.kind;
        dlg.btnOut->click();   // saves a layout with the columns as they stand
    }
}

// Without a warehouse the stock panel stays hidden. Warehouse 0 is a real one, so the default of
// FCKID must be some other value and 0 must not be taken for "none".
TEST_P(PickerTest, StockPanelShowsTheWarehouseQuantityOrZero)
{
    goodsFixture();
    con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (0, 'S01', 12)"));
    {
        TfrmSelectSp dlg;
        showActive(dlg);
        EXPECT_FALSE(dlg.Panel5->isVisible());
        EXPECT_FALSE(dlg.lbCKID->isVisible());
    }
    TfrmSelectSp dlg;
    dlg.FCKID = 0;
    showActive(dlg);
    EXPECT_TRUE(dlg.Panel5->isVisible());
    EXPECT_EQ(dlg.lbCKID->text(), QStringLiteral("所在的仓库ID：0"));
    ASSERT_TRUE(dm->dsQrySelectSp.Locate(QStringLiteral("SpCode"), QStringLiteral("S01")));
    EXPECT_EQ(dlg.lbckqty->text(), QStringLiteral("此货品当前库存数量：12"));
    // S02 has no StockInfo row at all, and the label must show 0 instead of keeping the 12 of S01.
    ASSERT_TRUE(dm->dsQrySelectSp.Locate(QStringLiteral("SpCode"), QStringLiteral("S02")));
    EXPECT_EQ(dlg.lbckqty->text(), QStringLiteral("此货品当前库存数量：0"));
}

// A search's list read in parts: the stock of the goods under the cursor shows while the rest
// is still being read (the stock's statement does not wait for it), and follows the cursor.
TEST_P(PickerTest, TheStockShowsBesideAListStillBeingRead)
{
    goodsFixture();
    // The quantities differ, so the label tells whose stock it shows; a value left over from
    // another row would not match.
    const QMap<QString, QString> stock{{QStringLiteral("S01"), QStringLiteral("12")}, {QStringLiteral("S02"), QStringLiteral("3")},
                                       {QStringLiteral("S03"), QStringLiteral("0")}, {QStringLiteral("S04"), QStringLiteral("7")}};
    for (auto it = stock.begin(); it != stock.end(); ++it)
        con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (0, :c, :n)"),
                   {{":c", it.key()}, {":n", it.value().toDouble()}});
    // Limits the first part of a read to one row for this test, so four goods are enough to catch
    // the list while it is still loading.
    const SmallFirstScreen oneRow(1);
    TfrmSelectSp dlg;
    dlg.FCKID = 0;
    showActive(dlg);
    db::DataSet &list = dm->dsQrySelectSp;
    // The expected label is worked out from the current record, because the search does not have
    // to deliver a particular row first.
    const auto shown = [&] { return QStringLiteral("此货品当前库存数量：") + stock.value(list.AsString(QStringLiteral("SpCode"))); };
    for (int round = 0; round < 2; ++round) {   // the same search again, over the list before
        typeInto(dlg.edtSpKey, QStringLiteral("s0"));
        QTest::keyClick(dlg.edtSpKey, Qt::Key_Return);
        // ASSERT, since a list already read to its end would make the check of the label beside a
        // running read meaningless.
        ASSERT_TRUE(list.Reading()) << round;
        EXPECT_EQ(list.LoadedCount(), 1);
        EXPECT_EQ(dlg.lbckqty->text(), shown()) << round;
        // Lets the event loop run until the remaining rows have arrived, for five seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list.Reading(); }, 5000));
        EXPECT_EQ(list.RecordCount(), 4);
        // Moves the cursor by code, forward and then back, and the label must follow both times.
        for (const int row : {3, 1}) {
            list.setRecNo(row);
            EXPECT_EQ(dlg.lbckqty->text(), shown()) << row;
        }
    }
}

// A row with CanPop 0 withholds the right to open that form. The rows are stored before the
// dialogs are created.
TEST_P(PickerTest, WithheldRightDisablesTheNewRecordButtons)
{
    G.LoginUserCode = QStringLiteral("u9");
    // The key is computed as the highest one plus 1; COALESCE makes it 1 in an empty table, where
    // MAX gives null.
    for (const char *menu : {"mmSpInfo", "mmCustom", "mmEmp"})
        con().exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, ModuleEnName, IfForm, CanPop) "
                                  "SELECT 'u9', COALESCE(MAX(MainKey), 0) + 1, :m, 1, 0 FROM ZlUserModule"),
                   {{":m", QString::fromLatin1(menu)}});
    TfrmSelectSp sp;
    showActive(sp);
    TfrmSelectCustom cus;
    showActive(cus);
    TfrmSelectEmp emp;
    showActive(emp);
    EXPECT_FALSE(sp.btnAddSp->isEnabled());
    EXPECT_FALSE(cus.btnAddUnit->isEnabled());
    EXPECT_FALSE(emp.btnAddUnit->isEnabled());
}

// Nothing is inserted in this test, so the lists are empty. Confirming must warn with the dialog's
// own text and leave it open, as there is no row to return.
TEST_P(PickerTest, ConfirmingAnEmptyListWarnsAndStaysOpen)
{
    TfrmSelectSp sp;
    TfrmSelectCustom cus;
    TfrmSelectEmp emp;
    TfrmSelectFee fee;
    const struct {
        QDialog *dlg;
        QPushButton *confirm;
        const char *message;
    } cases[] = {{&sp, sp.btnSelect, "没有货品信息。"},
                 {&cus, cus.btnSelect, "没有往来单位信息。"},
                 {&emp, emp.btnSelect, "没有经手人信息。"},
                 {&fee, fee.btnSelect, "当前没有费用项目，请在基础资料中新增。"}};
    for (const auto &c : cases) {
        showActive(*c.dlg);
        // Cleared on each pass, so a message from the dialog before cannot satisfy the check.
        dialogs->clear();
        QTest::mouseClick(c.confirm, Qt::LeftButton);
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.message))) << c.message;
        EXPECT_TRUE(c.dlg->isVisible()) << c.message;
    }
}

// K02 has brackets in its name and no balance, K03 has a percent sign, and K04 is inactive but
// shares its category and the first letters of its initials with K01.
TEST_P(PickerTest, PartnerSearchTreeKeysAndTheChosenRow)
{
    const int north = addClass("ZlCustomClass", 0, QStringLiteral("华北"));
    const int bj = addClass("ZlCustomClass", north, QStringLiteral("北京"));
    const int south = addClass("ZlCustomClass", 0, QStringLiteral("华南"));
    addPartner(QStringLiteral("K01"), QStringLiteral("北京五金"), bj, QStringLiteral("启用"), QStringLiteral("BJWJ"),
               QStringLiteral("150.5"));
    addPartner(QStringLiteral("K02"), QStringLiteral("天津(分)公司)甲"), north, QStringLiteral("启用"), QStringLiteral("TJ"),
               QVariant());
    addPartner(QStringLiteral("K03"), QStringLiteral("广州100%"), south);
    addPartner(QStringLiteral("K04"), QStringLiteral("北京旧户"), bj, QStringLiteral("停用"), QStringLiteral("BJJH"));

    TfrmSelectCustom dlg;
    showActive(dlg);
    auto listed = [&] { return column(dlg.ado_ds, QStringLiteral("CusCode")); };
    EXPECT_EQ(listed(), (QStringList{"K01", "K02", "K03"}));
    // Arrow keys in the tree reload at each step: root, 华北 (and 北京), 北京, 华南.
    dlg.tvClass->setFocus();
    // Three presses of Down from the root. 华北 lists K02 of its own and K01 from 北京 below it.
    const QList<QStringList> steps{{"K01", "K02"}, {"K01"}, {"K03"}};
    for (const QStringList &want : steps) {
        QTest::keyClick(dlg.tvClass, Qt::Key_Down);
        EXPECT_EQ(listed(), want);
    }
    // The tree stands on 华南 after the steps above, yet "bj" must find K01 under 北京: a search
    // covers the whole list and not the chosen category. "bj" and 北京 also fit K04, which stays out
    // as inactive. The lone quote finds nothing and must not break the statement.
    const struct {
        const char *typed;
        QStringList codes;
    } searches[] = {{"bj", {"K01"}},   {"联系K02", {"K02"}}, {"0755-K03", {"K03"}}, {"地址K01", {"K01"}},
                    {"%", {"K03"}},    {"北京", {"K01"}},    {"'", {}}};
    for (const auto &s : searches) {
        dlg.edtCustom->setFocus();
        typeInto(dlg.edtCustom, QString::fromUtf8(s.typed));
        QTest::keyClick(dlg.edtCustom, Qt::Key_Return);
        EXPECT_EQ(listed(), s.codes) << s.typed;
    }
    // Esc does nothing here.
    QTest::keyClick(dlg.gdGrid, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    dlg.edtCustom->setFocus();
    // Leaves K02 as the single row, so the double click on row 0 can choose no other partner.
    typeInto(dlg.edtCustom, QStringLiteral("TJ"));
    QTest::keyClick(dlg.edtCustom, Qt::Key_Return);
    QTest::mouseDClick(dlg.gdGrid->viewport(), Qt::LeftButton, {},
                       dlg.gdGrid->visualRect(dlg.gdGrid->model()->index(0, 0)).center());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The text is the code, a bracket and the name. The name has closing brackets of its own, so
    // the code ends at the first bracket and the name has to come through whole.
    EXPECT_EQ(dlg.GetCusCode(), QStringLiteral("K02)天津(分)公司)甲"));
    EXPECT_EQ(dlg.GetysMoney(), db::Money());   // null balance
    EXPECT_EQ(dlg.chosen().CusPrice.toString(2), QStringLiteral("0.95"));
    EXPECT_EQ(dlg.chosen().CusMan, QStringLiteral("联系K02"));
}

// Opens the picker twice, cancelling it first and then confirming, to compare what the caller
// gets.
TEST_P(PickerTest, CancelledPartnerLeavesNothingToCopy)
{
    addPartner(QStringLiteral("K01"), QStringLiteral("甲"), 0, QStringLiteral("启用"), {}, QStringLiteral("10"));
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TfrmSelectCustom *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->ado_ds.RecordCount(), 1);
        dlg->btnClose->click();
        // Cancelling closes the dialog's list and empties its getters, although K01 was the
        // current row a moment before.
        EXPECT_FALSE(dlg->ado_ds.Active());
        EXPECT_EQ(dlg->GetCusCode(), QString());
        EXPECT_EQ(dlg->GetysMoney(), db::Money());
    });
    EXPECT_FALSE(::Pickers::selectPartner().has_value());
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TfrmSelectCustom *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // No row is clicked first: the record the list opens on is the one chosen.
        dlg->btnSelect->click();
    });
    const auto p = ::Pickers::selectPartner();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->idName(), QStringLiteral("K01)甲"));
    EXPECT_EQ(p->YsMoney.toString(0), QStringLiteral("10"));
}

// The keyword applies to the one field chosen in the box. E01 is in the sub-team, E02 has an
// apostrophe in the name, and E03 has left and must not appear.
TEST_P(PickerTest, EmployeeSearchByFieldGuardsAndReturnsTheName)
{
    const int sales = addClass("ZlEmployeeClass", 0, QStringLiteral("销售部"));
    const int team = addClass("ZlEmployeeClass", sales, QStringLiteral("一组"));
    addEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("男"), team, QStringLiteral("在职"),
                QStringLiteral("ZS"));
    addEmployee(QStringLiteral("E02"), QStringLiteral("李四'"), QStringLiteral("女"), sales);
    addEmployee(QStringLiteral("E03"), QStringLiteral("王五"), QStringLiteral("男"), sales, QStringLiteral("离职"),
                QStringLiteral("WW"));

    TfrmSelectEmp dlg;
    showActive(dlg);
    auto listed = [&] { return column(dlg.ado_ds, QStringLiteral("EmpCode")); };
    EXPECT_EQ(listed(), (QStringList{"E01", "E02"}));
    EXPECT_FALSE(dlg.cbbField->isEditable());
    // Typed characters choose nothing: the field is chosen from the list only.
    const QString field = dlg.cbbField->currentText();
    // The last text is the first character of the second entry, which a plain combo box would use
    // to jump to that entry.
    for (const QString &typed : {QStringLiteral("姓"), QStringLiteral("x"), dlg.cbbField->itemText(1).left(1)}) {
        // The event is built by hand because these characters need not have a key of their own;
        // the text it carries is what a combo box searches by.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(dlg.cbbField, &key);
    }
    EXPECT_EQ(dlg.cbbField->currentText(), field);
    dlg.tvClass->setFocus();
    // The first Down reaches 销售部, which includes the member of its sub-team. The second reaches 一组
    // with E01 alone.
    QTest::keyClick(dlg.tvClass, Qt::Key_Down);
    EXPECT_EQ(listed(), (QStringList{"E01", "E02"}));
    QTest::keyClick(dlg.tvClass, Qt::Key_Down);
    EXPECT_EQ(listed(), (QStringList{"E01"}));

    // "ww" fits only E03, who has left, so nothing is found; 男 fits E01 and E03 and lists just
    // E01. The tree still stands on 一组, but the quote finds E02 outside it, so a search here
    // ignores the category as well.
    const struct {
        const char *field;
        const char *typed;
        QStringList codes;
    } cases[] = {{"拼音简码", "zs", {"E01"}}, {"拼音简码", "ww", {}}, {"性别", "男", {"E01"}},
                 {"姓名", "'", {"E02"}},     {"工号", "E0", {"E01", "E02"}}};
    for (const auto &c : cases) {
        dlg.cbbField->setCurrentText(QString::fromUtf8(c.field));
        dlg.edtCustom->setFocus();
        dlg.edtCustom->clear();
        typeInto(dlg.edtCustom, QString::fromUtf8(c.typed));
        QTest::keyClick(dlg.edtCustom, Qt::Key_Return);
        EXPECT_EQ(listed(), c.codes) << c.field << c.typed;
        // The focus stays in the box, so the next keyword can be typed at once.
        EXPECT_EQ(QApplication::focusWidget(), dlg.edtCustom);
    }
    dialogs->clear();
    dlg.edtCustom->clear();
    // A blank keyword is answered with a message here, while the goods picker does nothing.
    dlg.btnFind->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请输入查询关键字。")));
    QTest::keyClick(dlg.gdGrid, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    dlg.cbbField->setCurrentText(QStringLiteral("工号"));
    dlg.edtCustom->setText(QStringLiteral("E01"));
    dlg.btnFind->click();
    dlg.gdGrid->setFocus();
    QTest::keyClick(dlg.gdGrid, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // GetEmpCode gives the employee's name although the search was for the code E01; callers must
    // not treat the result as a code.
    EXPECT_EQ(dlg.GetEmpCode(), QStringLiteral("张三"));
}

// One fee name consists of spaces and the other has a space on either side. The first counts as
// blank and is refused, the second is returned without the spaces.
TEST_P(PickerTest, FeePickerRefusesABlankNameAndReturnsTheTrimmedOne)
{
    con().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('  '), (' 运费 ')"));
    TfrmSelectFee dlg;
    showActive(dlg);
    ASSERT_EQ(dlg.ADODataSet1.RecordCount(), 2);
    // Located with its exact spaces, so the blank row is the current one when the button is
    // pressed.
    ASSERT_TRUE(dlg.ADODataSet1.Locate(QStringLiteral("费用项目名称"), QStringLiteral("  ")));
    dlg.btnSelect->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("费用项目名称非法。")));
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(dlg.ADODataSet1.Locate(QStringLiteral("费用项目名称"), QStringLiteral(" 运费 ")));
    // Enter in the grid confirms like the button does.
    QTest::keyClick(dlg.DBGrid, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FstrFeeName, QStringLiteral("运费"));
}

// Adds purchase orders with their lines. The list of orders is loaded by the test, as the calling
// form would do, while the dialog loads the lines of the current order.
class OrderLinePicker : public PickerTest {
protected:
    // Each pair is the ordered and the arrived quantity of one line. Lines are numbered from 1,
    // and the goods code is the order code followed by that number: the second line of JD2 is
    // JD22.
    void addOrder(const QString &code, const std::vector<std::pair<double, double>> &qtyAndArrived)
    {
        con().exec(QStringLiteral("INSERT INTO CKJHD (BillCode, UnitCode) VALUES (:c, 'K01')"), {{":c", code}});
        int sh = 1;
        for (const auto &[qty, arrived] : qtyAndArrived) {
            con().exec(QStringLiteral("INSERT INTO CKJHD_2 (BillCode, SH, SpCode, SpName, SpQty, SpDHQty, SpPrice, JK, "
                                      "JKPrice) VALUES (:c, :sh, :sp, :n, :q, :a, 2.5, 1, 2.5)"),
                       {{":c", code}, {":sh", sh}, {":sp", code + QString::number(sh)}, {":n", QStringLiteral("货")},
                        {":q", qty}, {":a", arrived}});
            ++sh;
        }
    }
    // What the bill form loads through ShowDBill: the orders under their captions.
    void loadOrders()
    {
        db::DataSet &ds = dm->dsQrySelectDBill;
        // Closed first, so the command text is changed on an idle dataset and Open reads the
        // orders anew.
        ds.Close();
        ds.setCommandText(QStringLiteral("SELECT BillCode AS 订货单号, UnitCode AS 往来单位编码 FROM CKJHD ORDER BY BillCode"));
        ds.Open();
    }
    QStringList lines() { return column(dm->dsQrySelectDBill2, QStringLiteral("SpCode")); }
    void TearDown() override
    {
        // The shared order list is closed here, and PickerTest::TearDown then closes the goods
        // list.
        if (dm)
            dm->dsQrySelectDBill.Close();
        PickerTest::TearDown();
    }
};

TEST_P(OrderLinePicker, OnlyOutstandingLinesAreOfferedTickedAndFollowTheOrder)
{
    // Ordered below, equal to and above what arrived.
    addOrder(QStringLiteral("JD1"), {{5, 2}, {5, 5}, {5, 7}});
    addOrder(QStringLiteral("JD2"), {{3, 0}, {4, 1}});
    addOrder(QStringLiteral("JD3"), {{2, 2}});
    // Loaded after the orders are inserted and before the dialog opens, since the dialog works on
    // the current record of this list.
    loadOrders();
    TfrmSelectDBill dlg;
    dlg.BillFlag = 1;
    showActive(dlg);
    EXPECT_EQ(lines(), QStringList{"JD11"});
    // Outstanding lines start ticked, so confirming at once takes the whole remainder.
    EXPECT_EQ(column(dm->dsQrySelectDBill2, QStringLiteral("CheckedSp")), QStringList{"true"});
    // The lines follow the current order whether it moves by key or by mouse.
    dlg.DBGrid->setFocus();
    QTest::keyClick(dlg.DBGrid, Qt::Key_Down);
    EXPECT_EQ(lines(), (QStringList{"JD21", "JD22"}));
    // Row 2 is JD3, which has arrived in full. It offers no lines, so there is nothing to confirm
    // and FIsSelect stays false.
    clickRow(dlg.DBGrid, 2);
    EXPECT_TRUE(lines().isEmpty());
    dlg.btnSelect->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择订单的商品明细。")));
    EXPECT_FALSE(dlg.FIsSelect);

    // Going back to JD2 loads its lines again.
    clickRow(dlg.DBGrid, 1);
    // Untick both (mouse, then Space) and confirming is refused; tick one again.
    const int tick = 0;
    QTest::mouseClick(dlg.DBGridDetail->viewport(), Qt::LeftButton, {},
                      dlg.DBGridDetail->visualRect(dlg.DBGridDetail->model()->index(0, tick)).center());
    dlg.DBGridDetail->setFocus();
    QTest::keyClick(dlg.DBGridDetail, Qt::Key_Down);
    QTest::keyClick(dlg.DBGridDetail, Qt::Key_Space);
    EXPECT_EQ(column(dm->dsQrySelectDBill2, QStringLiteral("CheckedSp")), (QStringList{"false", "false"}));
    dialogs->clear();
    dlg.btnSelect->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择订单的商品明细。")));
    QTest::keyClick(dlg.DBGridDetail, Qt::Key_Space);
    dlg.btnSelect->click();
    EXPECT_TRUE(dlg.FIsSelect);
    EXPECT_EQ(dm->dsQrySelectDBill.AsString(QStringLiteral("订货单号")), QStringLiteral("JD2"));
    const db::DataSet &l = dm->dsQrySelectDBill2;
    // The unticked line stays in the dataset after confirming, so a caller has to look at
    // CheckedSp and cannot take every row.
    EXPECT_FALSE(db::variantToBool(l.Value(0, l.FieldIndex(QStringLiteral("CheckedSp")))));
    EXPECT_TRUE(db::variantToBool(l.Value(1, l.FieldIndex(QStringLiteral("CheckedSp")))));
    // The arrived quantity, 1 of 4 for JD22, is passed on with the line.
    EXPECT_EQ(l.Value(1, l.FieldIndex(QStringLiteral("SpDHQty"))).toDouble(), 1.0);
}

// No order is added, so the loaded list is empty and confirming must be refused before any lines
// are considered.
TEST_P(OrderLinePicker, NoOrderIsRefused)
{
    loadOrders();
    TfrmSelectDBill dlg;
    showActive(dlg);
    dlg.btnSelect->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有订单信息。")));
    EXPECT_TRUE(dlg.isVisible());
}

// Adds bills of different kinds for the goods S01 and reads back the bill codes the price dialog
// lists.
class PriceHistoryPicker : public PickerTest {
protected:
    // Writes a header into the given table and one line into the table of the same name with _2.
    // Prices are fixed at 12.5 and 11.25; `jk` may be null, to test a missing discount.
    void addBill(const char *table, const QString &code, const QString &day, const QString &unit, const QVariant &jk)
    {
        const QString h = QString::fromLatin1(table);
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode) VALUES (:c, :d, :u)").arg(h),
                   {{":c", code}, {":d", day}, {":u", unit}});
        con().exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpPrice, JK, JKPrice) "
                                  "VALUES (:c, 1, 'S01', 12.5, :jk, 11.25)").arg(h),
                   {{":c", code}, {":jk", jk}});
    }
    QStringList listed() { return column(dm->dsQryQueryPrice, QStringLiteral("单据编号")); }
};

TEST_P(PriceHistoryPicker, OwnKindThisMonthThroughTheLastDayAndNewDates)
{
    // TH1 and TH2 are on the first and last day of the month. TH2 is at 18:30, so an upper limit
    // of midnight at the start of that day would lose it. TH3 is a month early, TH4 belongs to
    // another partner and JH1 is of another kind.
    addBill("CKTH", QStringLiteral("TH1"), QStringLiteral("2026-03-01"), QStringLiteral("K01"), 1);
    addBill("CKTH", QStringLiteral("TH2"), QStringLiteral("2026-03-31 18:30:00"), QStringLiteral("K01"), QVariant());
    addBill("CKTH", QStringLiteral("TH3"), QStringLiteral("2026-02-27"), QStringLiteral("K01"), 1);
    addBill("CKTH", QStringLiteral("TH4"), QStringLiteral("2026-03-10"), QStringLiteral("K02"), 1);
    addBill("CKJH", QStringLiteral("JH1"), QStringLiteral("2026-03-10"), QStringLiteral("K01"), 1);
    TfrmQueryPrice dlg;
    // The table name is accepted in lower case, while a table that is no bill is refused in the
    // next line.
    ASSERT_TRUE(dlg.SetQuery(QStringLiteral("ckth"), QStringLiteral("S01"), QStringLiteral("K01")));
    EXPECT_FALSE(TfrmQueryPrice().SetQuery(QStringLiteral("ZlSpInfo"), QStringLiteral("S01"), QStringLiteral("K01")));
    // The first query runs before the dialog is shown, with the dates the dialog sets from the
    // clock.
    ASSERT_TRUE(dlg.BitBtn1Click());
    showActive(dlg);
    EXPECT_EQ(dlg.dt1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(dlg.dt2->date(), QDate(2026, 3, 31));
    EXPECT_EQ(listed(), (QStringList{"TH1", "TH2"}));

    // The earlier start lets TH3 in, and the end on 30 March keeps TH2 out.
    dlg.dt1->setDate(QDate(2026, 2, 1));
    dlg.dt2->setDate(QDate(2026, 3, 30));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{"TH1", "TH3"}));

    // A range of a single day must cover that whole day, so TH2 in the evening is still found.
    dlg.dt1->setDate(QDate(2026, 3, 31));
    dlg.dt2->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(listed(), QStringList{"TH2"});
    QTest::mouseDClick(dlg.DBGridEh1->viewport(), Qt::LeftButton, {},
                       dlg.DBGridEh1->visualRect(dlg.DBGridEh1->model()->index(0, 0)).center());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FstrPrice, QStringLiteral("12.5"));
    // TH2 was stored with a null discount, which reaches the caller as the text 0. The prices come
    // without trailing zeros.
    EXPECT_EQ(dlg.FJK, QStringLiteral("0"));
    EXPECT_EQ(dlg.FJKPrice, QStringLiteral("11.25"));
}

// A title click sorts one way, the next the other, each with its marker; the titles after the
// fourth do not sort.
TEST_P(PriceHistoryPicker, TitleClicksToggleTheOrderWithTheMarker)
{
    addBill("CKTH", QStringLiteral("TH1"), QStringLiteral("2026-03-01"), QStringLiteral("K01"), 1);
    addBill("CKTH", QStringLiteral("TH2"), QStringLiteral("2026-03-31"), QStringLiteral("K01"), 1);
    addBill("CKTH", QStringLiteral("TH3"), QStringLiteral("2026-03-15"), QStringLiteral("K01"), 1);
    TfrmQueryPrice dlg;
    ASSERT_TRUE(dlg.SetQuery(QStringLiteral("CKTH"), QStringLiteral("S01"), QStringLiteral("K01")));
    ASSERT_TRUE(dlg.BitBtn1Click());
    showActive(dlg);
    // Reads the bill codes in the order the rows stand, since listed() sorts them and would hide
    // the effect of a title click.
    const auto inOrder = [] {
        QStringList out;
        for (int r = 0; r < dm->dsQryQueryPrice.RecordCount(); ++r)
            out << dm->dsQryQueryPrice.Value(r, 0).toString();
        return out;
    };
    QHeaderView *header = dlg.DBGridEh1->horizontalHeader();
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    clickTitle(1);   // 业务日期
    // The first click puts the latest day on top: 31, 15 and then 1 March.
    EXPECT_EQ(inOrder(), (QStringList{"TH2", "TH3", "TH1"}));
    EXPECT_NE(dlg.DBGridEh1->sortMarker(1), smNoneEh);
    EXPECT_TRUE(header->isSortIndicatorShown());
    // A title over text sorts descending twice before it turns (the marker goes up, then
    // down); where the day reaches the grid as text (SQLite), that takes a third click.
    clickTitle(1);
    if (dm->dsQryQueryPrice.IsTextField(dm->dsQryQueryPrice.FieldIndex(QStringLiteral("业务日期"))))
        clickTitle(1);
    EXPECT_EQ(inOrder(), (QStringList{"TH1", "TH3", "TH2"}));
    EXPECT_EQ(dlg.DBGridEh1->sortMarker(1), smUpEh);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Column numbers start at 0, so this is the fifth title. Clicking it must leave both the order
    // and the marker of the date column as they were.
    clickTitle(4);   // 折扣
    EXPECT_EQ(inOrder(), (QStringList{"TH1", "TH3", "TH2"}));
    EXPECT_EQ(dlg.DBGridEh1->sortMarker(4), smNoneEh);
    EXPECT_NE(dlg.DBGridEh1->sortMarker(1), smNoneEh);
}

// No sales bill exists, so the query succeeds with an empty list. Confirming must warn and keep
// the dialog open, and no price may be left after closing.
TEST_P(PriceHistoryPicker, NoRowToChooseKeepsTheDialogOpen)
{
    TfrmQueryPrice dlg;
    ASSERT_TRUE(dlg.SetQuery(QStringLiteral("SXCH"), QStringLiteral("S01"), QStringLiteral("K01")));
    ASSERT_TRUE(dlg.BitBtn1Click());
    showActive(dlg);
    dlg.BitBtn2->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有数据可选择。")));
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    EXPECT_TRUE(dlg.FstrPrice.isEmpty());
}

// Needs no database, hence a plain TEST. Null and zero both give "0", 1.23e7 must be written out
// as 12300000, trailing zeros go, and 1e-5 becomes "0" because it is too small for the decimals
// kept.
TEST(PlainNumber, DecimalTextWithoutExponent)
{
    const struct {
        QVariant in;
        const char *out;
    } cases[] = {{QVariant(12.5), "12.5"}, {QVariant(), "0"},         {QVariant(0.0), "0"},
                 {QVariant(1e-5), "0"},    {QVariant(1.23e7), "12300000"}, {QVariant("3.1400"), "3.14"},
                 {QVariant(-0.25), "-0.25"}};
    for (const auto &c : cases)
        EXPECT_EQ(TradeHistory::plainNumber(c.in), QString::fromLatin1(c.out)) << c.out;
}

INSTANTIATE_BOTH_ENGINES(PickerTest);
// The derived fixtures need an instantiation of their own, as parameterized tests are registered
// per fixture. The tests written for PickerTest are not repeated under them.
INSTANTIATE_BOTH_ENGINES(OrderLinePicker);
INSTANTIATE_BOTH_ENGINES(PriceHistoryPicker);

} // namespace
