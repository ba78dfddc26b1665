/*
 * Exercises the stock view, the movement detail and the movement summary as open windows on both
 * database engines: filters, colours, footers, cost corrections, deleting, recounting, and long
 * lists that arrive in parts. A test prepares bills and stock rows through the fixture, shows the
 * page with open(), works its widgets, and then reads the page's data set in dm, or the database
 * where a button writes. Data changed behind an open page shows only after the list is read again.
 * Questions and input boxes take their replies from the queues in dialogs, which must be filled
 * before the click that asks.
 */
#include "core/bill/BillPosting.h"
#include "platform/ui/DBGridEh.h"
#include "tests/warehouse/StockFixture.h"
#include "tests/common/Race.h"
#include "warehouse/StockFilterCombo.h"
#include "warehouse/TfrmInOutDetail.h"
#include "warehouse/TfrmInOutSum.h"
#include "warehouse/TfrmViewStock.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QTreeWidget>

namespace {

class StockPagesTest : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // A skip in the base's SetUp returns from that function only, so it has to be noticed here
        // before anything else is touched.
        if (IsSkipped())
            return;
        G.SysTip = 0;
    }
    // Gives the caller a page that is shown and exposed, and its ownership, so the page is
    // destroyed at the end of the caller's scope. EXPECT is used because gtest's fatal assertions
    // need a function that returns void.
    template <class Page>
    std::unique_ptr<Page> open()
    {
        auto p = std::make_unique<Page>();
        p->resize(1400, 800);
        p->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(p.get()));
        return p;
    }
    // The view's rows as "warehouse/value", for example "2/G3", sorted so that comparisons do not
    // depend on the view's own order. An inactive data set gives an empty list.
    QStringList listed(const char *field = "编码")
    {
        QStringList out;
        db::DataSet &ds = dm->dsQryViewStock;
        if (ds.Active())
            for (int r = 0; r < ds.RecordCount(); ++r)
                out << QStringLiteral("%1/%2").arg(ds.Value(r, QStringLiteral("StockID")).toInt())
                           .arg(ds.Value(r, QString::fromUtf8(field)).toString());
        out.sort();
        return out;
    }
    // Makes a row current in the grid, as a click would, for the actions that work on the current
    // row. Grid rows and data set rows share their numbers, and the assertion checks that the
    // cursor followed. A failure leaves only this helper; the calling test goes on.
    void selectRow(TfrmViewStock *page, const QString &spCode, int stockId)
    {
        db::DataSet &ds = dm->dsQryViewStock;
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (ds.Value(r, QStringLiteral("编码")).toString() == spCode && ds.Value(r, QStringLiteral("StockID")).toInt() == stockId) {
                page->DBGrid->setCurrentIndex(page->DBGrid->model()->index(r, 0));
                ASSERT_EQ(ds.RecNo(), r);
                return;
            }
        FAIL() << "no row " << spCode.toStdString();
    }
};

TEST_P(StockPagesTest, ViewListsStockRowsHidingZerosAndInactiveGoodsBySetting)
{
    // Zero, negative and positive stock: only an exact zero counts as none, so G2 with -3 stays
    // listed in every case.
    setStock(1, QStringLiteral("G1"), 0);
    setStock(1, QStringLiteral("G2"), -3);
    setStock(2, QStringLiteral("G3"), 5);
    setStock(3, QStringLiteral("NOGOODS"), 5);   // no goods record: not listed
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'G3'"));
    const struct {
        // Both settings hide when they are 1: showZero drops rows with quantity 0, spState drops
        // goods marked 停用. With both set only 1/G2 is left.
        int showZero, spState;
        QStringList rows;
    } cases[] = {{0, 0, {"1/G1", "1/G2", "2/G3"}}, {1, 0, {"1/G2", "2/G3"}}, {0, 1, {"1/G1", "1/G2"}}, {1, 1, {"1/G2"}}};
    for (const auto &c : cases) {
        G.ShowZero = c.showZero;
        G.SpState = c.spState;
        auto page = open<TfrmViewStock>();
        EXPECT_EQ(listed(), c.rows) << c.showZero << c.spState;
        // The search obeys the settings too.
        page->edtKey->setText(QStringLiteral("G"));
        page->btnSearch->click();
        EXPECT_EQ(listed(), c.rows) << c.showZero << c.spState;
    }
}

TEST_P(StockPagesTest, ViewFiltersByCategoryWarehouseAndSearchWithTextTakenLiterally)
{
    // 小家电 lies under 电器, and 五金 stands apart. G1 is put in the child, G2 in the parent and G3 in
    // the other one, so choosing the parent must bring in its child's goods as well.
    con().exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClassName) VALUES (1, 0, '电器'), (2, 1, '小家电'), (3, 0, '五金')"));
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET ClassID = 2 WHERE SpCode = 'G1'"));
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET ClassID = 1 WHERE SpCode = 'G2'"));
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET ClassID = 3 WHERE SpCode = 'G3'"));
    setStock(1, QStringLiteral("G1"), 1);
    setStock(2, QStringLiteral("G2"), 1);
    setStock(2, QStringLiteral("G3"), 1);
    con().exec(QStringLiteral("UPDATE StockInfo SET SpName = 'O''Neil 100%' WHERE SpCode = 'G1'"));
    // The decoy for G1: with "%" taken as a wildcard, "100%" would also match "1000".
    con().exec(QStringLiteral("UPDATE StockInfo SET SpName = 'OxNeil 1000' WHERE SpCode = 'G2'"));
    // Stored as the spec, not the name, so it is found only by a search over all the columns. As a
    // wildcard "_" would match any character and list the other rows too.
    con().exec(QStringLiteral("UPDATE StockInfo SET SpKg = 'a_b' WHERE SpCode = 'G3'"));
    auto page = open<TfrmViewStock>();
    EXPECT_EQ(listed(), QStringList({"1/G1", "2/G2", "2/G3"}));
    // MatchRecursive reaches child categories as well, and value(0) gives a null pointer instead
    // of failing when no item matches.
    auto node = [&](const char *t) {
        return page->tvSpClass->findItems(QString::fromUtf8(t), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    };
    page->tvSpClass->setCurrentItem(node("电器"));
    EXPECT_EQ(listed(), QStringList({"1/G1", "2/G2"}));
    page->tvSpClass->setCurrentItem(node("小家电"));
    EXPECT_EQ(listed(), QStringList({"1/G1"}));

    // 小家电 is still selected in the tree, yet cases expect rows of other categories: the search
    // covers the whole list, not the chosen category.
    const struct {
        int field;   // -1: none chosen, all seven columns
        const char *text;
        // Asks for the whole text: "O'Neil" alone then finds nothing, while "O'Neil 100%" finds
        // G1.
        bool exact;
        QStringList rows;
    } cases[] = {{1, "O'Neil", false, {"1/G1"}},  {1, "100%", false, {"1/G1"}}, {-1, "a_b", false, {"2/G3"}},
                 {-1, "_", false, {"2/G3"}},      {1, "O'Neil", true, {}},      {1, "O'Neil 100%", true, {"1/G1"}},
                 {-1, "", false, {"1/G1", "2/G2", "2/G3"}}};
    for (const auto &c : cases) {
        // All cases run on the same page, so each one sets all three inputs and nothing is carried
        // over from the case before.
        page->cbbField->setCurrentIndex(c.field);
        page->edtKey->setText(QString::fromUtf8(c.text));
        page->cbxLike->setChecked(c.exact);
        page->btnSearch->click();
        EXPECT_EQ(listed(), c.rows) << c.text;
    }
    page->cbbStock->showPopup();
    page->cbbStock->hidePopup();
    page->cbbStock->setCurrentIndex(page->cbbStock->findText(QStringLiteral("2)仓库2")));
    page->cbbStockChange();
    EXPECT_EQ(listed(), QStringList({"2/G2", "2/G3"}));
    // The list opened again and dismissed with Esc keeps the choice and its rows.
    page->cbbStock->showPopup();
    QTest::keyClick(page->cbbStock->view(), Qt::Key_Escape);
    page->cbbStock->hidePopup();
    EXPECT_EQ(page->cbbStock->currentText(), QStringLiteral("2)仓库2"));
    EXPECT_EQ(listed(), QStringList({"2/G2", "2/G3"}));
    // Arrow keys and the wheel choose nothing: the box and its rows stay.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(page->cbbStock, key);
    // One notch downwards: Qt counts wheel angles in eighths of a degree, so -120 is 15 degrees. A
    // plain QComboBox would step to the next entry. sendEvent delivers it at once, so the checks
    // below see any effect.
    QWheelEvent wheel(QPointF(5, 5), page->cbbStock->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page->cbbStock, &wheel);
    EXPECT_EQ(page->cbbStock->currentText(), QStringLiteral("2)仓库2"));
    EXPECT_EQ(listed(), QStringList({"2/G2", "2/G3"}));
    // Here the change of index alone must renew the rows; cbbStockChange is not called.
    page->cbbStock->setCurrentIndex(-1);   // emptied: every warehouse again
    EXPECT_EQ(listed(), QStringList({"1/G1", "2/G2", "2/G3"}));
}

TEST_P(StockPagesTest, ViewColoursRowsByThresholdThenBlueThenGreen)
{
    const struct {
        const char *code;
        // R1 lies just below the threshold of 10 and R2 exactly on it. R3 is under its lower limit
        // of 5 and R4 over its upper limit of 20. R5 is over its upper limit of 2 and below the
        // threshold as well. An upper limit of 0 means there is none.
        double qty, low, hi;
    } rows[] = {{"R1", 9.9999, 0, 0}, {"R2", 10, 0, 0}, {"R3", 3, 5, 0}, {"R4", 30, 0, 20}, {"R5", 3, 0, 2}};
    for (const auto &r : rows) {
        addGoods(QString::fromLatin1(r.code));
        con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpLow = :l, SpHi = :h WHERE SpCode = :c"),
                   {{":l", r.low}, {":h", r.hi}, {":c", QString::fromLatin1(r.code)}});
        setStock(1, QString::fromLatin1(r.code), r.qty);
    }
    auto page = open<TfrmViewStock>();
    // Asks the model for the text colour in column 6 of the row with this code. Yellow, which no
    // case expects, is returned for an unlisted code, so a lost row cannot pass as an uncoloured
    // one.
    auto colour = [&](const char *code) {
        db::DataSet &ds = dm->dsQryViewStock;
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (ds.Value(r, QStringLiteral("编码")).toString() == QLatin1String(code))
                return page->DBGrid->model()->data(page->DBGrid->model()->index(r, 6), Qt::ForegroundRole).value<QColor>();
        return QColor(Qt::yellow);
    };
    // A default QColor is invalid, which is also what an empty ForegroundRole value converts to,
    // so none stands for a row the model gives no colour.
    const QColor none, red(Qt::red), blue(Qt::blue), green(Qt::darkGreen);
    const struct {
        bool check;
        const char *threshold;
        int blueOn, greenOn;
        // The limits win over the threshold. With "10" and both settings on, R3 at 3 turns from
        // red to green and R5 at 3 from red to blue, while R1 at 9.9999 stays red. Texts that are
        // not a number, such as "." and "1.2.3", switch off the red only; blue and green still
        // apply.
        QColor r1, r2, r3, r4, r5;
    } cases[] = {
        {false, "10", 0, 0, none, none, none, none, none}, {true, "10", 0, 0, red, none, red, none, red},
        {true, "10", 1, 1, red, none, green, blue, blue},  {true, ".", 0, 0, none, none, none, none, none},
        {true, "", 1, 0, none, none, none, blue, blue},    {true, "1.2.3", 0, 1, none, none, green, none, none},
    };
    for (const auto &c : cases) {
        // The page stays open over all cases, so new settings and a new threshold must show
        // without reopening it.
        G.ShowBlue = c.blueOn;
        G.ShowGreen = c.greenOn;
        page->edtCount->setText(QString::fromLatin1(c.threshold));
        // click() toggles the button, so it is used only when the state differs; from the second
        // case on it stays checked.
        if (page->btnCheckCount->isChecked() != c.check)
            page->btnCheckCount->click();
        EXPECT_EQ(colour("R1"), c.r1) << c.threshold;
        EXPECT_EQ(colour("R2"), c.r2) << c.threshold;
        EXPECT_EQ(colour("R3"), c.r3) << c.threshold;
        EXPECT_EQ(colour("R4"), c.r4) << c.threshold;
        EXPECT_EQ(colour("R5"), c.r5) << c.threshold;
    }
}

// The view paints its first screen, colours and all, while the rest of the list is still to
// be read.
TEST_P(StockPagesTest, ViewPaintsItsFirstScreenBeforeTheRestIsRead)
{
    for (int i = 0; i < 30; ++i) {
        const QString code = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        addGoods(code);
        // With an upper limit of 1 and a stock of 2 each of the goods is over its limit, so any
        // row on the first screen must be blue.
        con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpHi = 1 WHERE SpCode = :c"), {{":c", code}});
        setStock(1, code, 2);
    }
    G.ShowBlue = 1;
    // Must stand before the reading it limits. Five rows out of thirty leave a rest that can still
    // be outstanding when the grid paints.
    const SmallFirstScreen firstScreen(5);
    auto page = open<TfrmViewStock>();
    db::DataSet &ds = dm->dsQryViewStock;
    // Reads the list anew: waiting for the window to be exposed runs the event loop, in which the
    // read made on opening may already have finished.
    page->btnSearch->click();
    // repaint() paints at once without returning to the event loop, where update() would only
    // queue the painting, so the checks see the state of the first screen.
    page->DBGrid->viewport()->repaint();
    EXPECT_TRUE(ds.Reading());
    EXPECT_EQ(ds.LoadedCount(), 5);
    EXPECT_EQ(page->DBGrid->model()->data(page->DBGrid->model()->index(0, 6), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::blue));
    // qWaitFor runs the event loop, which lets the remaining rows come in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }));
    EXPECT_EQ(ds.RecordCount(), 30);
}

TEST_P(StockPagesTest, ViewCorrectionsDeleteAndRecountThroughTheirButtons)
{
    // The last argument is the cost. All rows start at 1, so a later 3.25 shows the typed price
    // and 2.5 the preset one.
    setStock(1, QStringLiteral("G1"), 5, 1);
    setStock(2, QStringLiteral("G1"), 5, 1);
    setStock(1, QStringLiteral("G2"), 5, 1);
    auto page = open<TfrmViewStock>();
    selectRow(page.get(), QStringLiteral("G1"), 2);

    dialogs->inputs = {QStringLiteral("abc")};
    page->N1->trigger();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请输入合法数字。")));
    EXPECT_EQ(cost(2, QStringLiteral("G1")), db::Money::fromDouble(1));
    dialogs->inputs = {std::nullopt};
    dialogs->clear();
    page->N1->trigger();   // cancelled: the input box only, nothing after it
    EXPECT_EQ(dialogs->texts(), QStringList({"请输入成本价"}));
    dialogs->inputs = {QStringLiteral("3.25")};
    page->N1->trigger();
    // Only the selected row changes: the same goods in warehouse 1 keep their cost of 1.
    EXPECT_EQ(cost(2, QStringLiteral("G1")), db::Money::fromDouble(3.25));
    EXPECT_EQ(cost(1, QStringLiteral("G1")), db::Money::fromDouble(1));
    page->N2->trigger();
    EXPECT_EQ(cost(2, QStringLiteral("G1")), db::Money::fromDouble(2.5));
    dialogs->clear();
    // No purchase bill has been written yet, so there is no price to take over.
    page->N3->trigger();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有采购进货记录")));

    // The batch preset price: the listed rows' goods in every warehouse.
    page->cbbStock->showPopup();
    page->cbbStock->hidePopup();
    page->cbbStock->setCurrentIndex(page->cbbStock->findText(QStringLiteral("1)仓库1")));
    page->cbbStockChange();
    page->N5->trigger();
    EXPECT_EQ(cost(1, QStringLiteral("G1")), db::Money::fromDouble(2.5));
    EXPECT_EQ(cost(1, QStringLiteral("G2")), db::Money::fromDouble(2.5));
    // N2 already left this row at 2.5, so it is moved to 7 first; otherwise the check would hold
    // even if N5 skipped it. The list shows warehouse 1 only, yet the row in warehouse 2 must
    // change because its goods are listed.
    con().exec(QStringLiteral("UPDATE StockInfo SET SpMoney = 7 WHERE StockID = 2"));
    page->N5->trigger();
    EXPECT_EQ(cost(2, QStringLiteral("G1")), db::Money::fromDouble(2.5));

    // A bill using the row refuses the delete; without one the row goes after the question.
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    // A draft, so the refusal shows that even an unaudited bill counts as using the goods.
    writeBill(*in, QStringLiteral("JH.1"), QDate(2020, 1, 1), false, QStringLiteral("G1"), 1, 1);
    selectRow(page.get(), QStringLiteral("G1"), 1);
    dialogs->clear();
    page->ToolButton3->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已有单据在引用了此件货品，不能删除。")));
    EXPECT_EQ(qty(1, QStringLiteral("G1")), 5.0);
    selectRow(page.get(), QStringLiteral("G2"), 1);
    // Declined first, to show that the answer decides: the same click deletes the row only after a
    // yes.
    dialogs->answers = {false};
    page->ToolButton3->click();
    EXPECT_EQ(qty(1, QStringLiteral("G2")), 5.0);
    dialogs->answers = {true};
    page->ToolButton3->click();
    // qty() gives NaN where there is no stock row, which tells a deleted row from one whose
    // quantity is 0.
    EXPECT_TRUE(std::isnan(qty(1, QStringLiteral("G2"))));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。")));

    // The recount, with no question, from the audited receipt only.
    con().exec(QStringLiteral("UPDATE CKJH SET IsSH = :t"), {{":t", true}});
    dialogs->clear();
    page->ToolButton1->click();
    EXPECT_EQ(qty(1, QStringLiteral("G1")), 1.0);
    EXPECT_EQ(qty(2, QStringLiteral("G1")), 5.0);
    EXPECT_EQ(dialogs->texts(), QStringList({"计算完成，请点击本窗口的刷新按钮查看最新库存状态。"}));

    // An empty list refuses the corrections and the delete.
    con().exec(QStringLiteral("DELETE FROM StockInfo"));
    // The rows were deleted behind the page, so it must read the list again before it can know
    // that it is empty.
    page->btnRefresh->click();
    dialogs->clear();
    page->N6->trigger();
    page->ToolButton3->click();
    EXPECT_EQ(dialogs->texts(), QStringList({"没有库存数据。", "当前没有库存记录可操作。"}));
    page->close();
}

// A refused cost update: the preset and typed corrections say "修改成本失败。" and the
// reason; the last-purchase ones show the error's own message; the cost stays.
TEST_P(StockPagesTest, ARefusedCostCorrectionTellsItsReason)
{
    setStock(1, QStringLiteral("G1"), 5, 1);
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    // Gives the last-purchase corrections a purchase to work from; without one N3 would stop at
    // 没有采购进货记录 and never reach the refused update.
    writeBill(*in, QStringLiteral("JH.1"), QDate(2020, 1, 1), true, QStringLiteral("G1"), 1, 4);
    // From here on an UPDATE of StockInfo is refused for any row, 1 = 1 being true throughout, so
    // the stock row and the bill are prepared before it.
    refuseWrites(con(), QStringLiteral("no_cost"), QStringLiteral("UPDATE"), QStringLiteral("StockInfo"), QStringLiteral("1 = 1"));
    auto page = open<TfrmViewStock>();
    selectRow(page.get(), QStringLiteral("G1"), 1);
    const struct {
        QAction *item;
        bool ownMessage;
    } cases[] = {{page->N1, false}, {page->N2, false}, {page->N5, false}, {page->N3, true}, {page->N6, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        dialogs->clear();
        // Set in each round so that N1, which asks for a cost, gets a valid number and goes on as
        // far as the update.
        dialogs->inputs = {QStringLiteral("3")};
        c.item->trigger();
        ASSERT_FALSE(dialogs->prompts.empty());
        // The failure is the last prompt, since N1's input box comes before it. The assertion
        // above is fatal because back() must not be called on an empty list.
        const Dialogs::Prompt &told = dialogs->prompts.back();
        EXPECT_TRUE(told.text.contains(QStringLiteral("refused"))) << told.text.toStdString();
        EXPECT_EQ(told.text.startsWith(QStringLiteral("修改成本失败。")), !c.ownMessage) << told.text.toStdString();
        EXPECT_EQ(told.kind, c.ownMessage ? Dialogs::Kind::Error : Dialogs::Kind::Warning);
        EXPECT_EQ(cost(1, QStringLiteral("G1")), db::Money::fromDouble(1));
    }
}

TEST_P(StockPagesTest, DetailRadiosAndFiltersChooseTheRows)
{
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH")), *out = defOf(defs, QStringLiteral("SXCH"));
    ASSERT_TRUE(in && out);
    writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 2), true, QStringLiteral("G1"), 6, 6);
    writeBill(*out, QStringLiteral("SX.1"), QDate(2024, 3, 3), true, QStringLiteral("G1"), 2, 2);
    writeBill(*out, QStringLiteral("SX.2"), QDate(2024, 3, 3), false, QStringLiteral("G2"), 1, 1);
    auto page = open<TfrmInOutDetail>();
    // The page opens on the whole of March 2024 here, which is why the bills above are dated
    // within it.
    EXPECT_EQ(page->dDate1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(page->dDate2->date(), QDate(2024, 3, 31));
    EXPECT_FALSE(page->cbbSpCode->isEnabled());
    db::DataSet &ds = dm->dsQryInOutDetail;
    auto codes = [&] {
        QStringList c;
        for (int r = 0; r < ds.RecordCount(); ++r)
            c << ds.Value(r, QStringLiteral("单据编号")).toString();
        c.sort();
        return c;
    };
    EXPECT_EQ(codes(), QStringList({"JH.1", "SX.1"}));
    // The footer adds the signed movements of the listed rows: 6 in and 2 out make 4. The draft
    // SX.2 is not listed and so not counted.
    EXPECT_EQ(page->DBGrid->footerText(5).toDouble(), 4.0);
    // The radio button renews the list by itself, with no click on btnCount.
    page->RadioButton2->click();
    EXPECT_EQ(codes(), QStringList({"SX.2"}));
    page->RadioButton3->click();
    EXPECT_EQ(codes(), QStringList({"JH.1", "SX.1", "SX.2"}));
    page->btnSpCode->click();   // ticked but empty: no condition
    page->btnCount->click();
    EXPECT_EQ(codes(), QStringList({"JH.1", "SX.1", "SX.2"}));
    page->cbbSpCode->setEditText(QStringLiteral("G2"));
    page->btnCount->click();
    EXPECT_EQ(codes(), QStringList({"SX.2"}));
    page->btnCK->click();
    page->cbbCK->showPopup();
    page->cbbCK->hidePopup();
    page->cbbCK->setCurrentIndex(page->cbbCK->findText(QStringLiteral("2)仓库2")));
    page->btnCount->click();
    // The conditions apply together: the only bill with G2 is SX.2, whose single leg lies in
    // warehouse 1, so warehouse 2 leaves nothing.
    EXPECT_TRUE(codes().isEmpty());
    page->close();
}

// A year of movements shows its first screen at once; the footer sums every row once the
// rest is in.
TEST_P(StockPagesTest, DetailShowsItsFirstScreenThenSumsEveryRow)
{
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH"));
    ASSERT_TRUE(in);
    for (int i = 0; i < 12; ++i)
        writeBill(*in, QStringLiteral("JH.%1").arg(i), QDate(2024, 3, 2), true, QStringLiteral("G1"), 1.5, 1);
    const SmallFirstScreen firstScreen(5);
    auto page = open<TfrmInOutDetail>();
    db::DataSet &ds = dm->dsQryInOutDetail;
    page->btnCount->click();
    page->DBGrid->viewport()->repaint();
    EXPECT_TRUE(ds.Reading());
    EXPECT_EQ(ds.LoadedCount(), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }));
    EXPECT_EQ(ds.RecordCount(), 12);
    // Twelve receipts of 1.5 make 18; a footer over the first five rows would read 7.5.
    EXPECT_EQ(page->DBGrid->footerText(5).toDouble(), 18.0);
    page->close();
}

TEST_P(StockPagesTest, SummaryShowsFootersBackgroundsAndStockNow)
{
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH")), *out = defOf(defs, QStringLiteral("SXCH"));
    ASSERT_TRUE(in && out);
    writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 2), true, QStringLiteral("G1"), 6, 60);
    writeBill(*out, QStringLiteral("SX.1"), QDate(2024, 3, 3), true, QStringLiteral("G1"), 2, 30);
    writeBill(*in, QStringLiteral("JH.2"), QDate(2024, 3, 2), true, QStringLiteral("G2"), 1, 10);
    setStock(1, QStringLiteral("G1"), 4);
    setStock(1, QStringLiteral("G2"), 1);
    auto page = open<TfrmInOutSum>();
    db::DataSet &ds = dm->dsQryInOutSum;
    ASSERT_EQ(ds.RecordCount(), 2);
    // Finds the column by its title, so the test does not depend on column positions, and removes
    // the thousands separators before the number is read.
    auto footer = [&](const char *title) {
        const int c = page->DBGrid->columnIndex(QString::fromUtf8(title));
        EXPECT_GE(c, 0) << title;
        return QLocale::c().toDouble(page->DBGrid->footerText(c).remove(','));
    };
    EXPECT_EQ(page->DBGrid->footerText(0), QStringLiteral("合计"));
    // Purchases 6 + 1 = 7; the sale's amount is 30; the period's balance is 6 - 2 + 1 = 5; the two
    // stock rows give 4 + 1 = 5.
    EXPECT_EQ(footer("采购入库数量"), 7.0);
    EXPECT_EQ(footer("销售出库金额"), 30.0);
    EXPECT_EQ(footer("本期库存量"), 5.0);
    EXPECT_EQ(footer("现有库存量"), 5.0);
    // Incoming and outgoing columns have a shade each. The balance has none, which shadeOf reports
    // as an invalid colour.
    EXPECT_EQ(page->shadeOf(QStringLiteral("采购入库数量")), QColor(206, 255, 231));
    EXPECT_EQ(page->shadeOf(QStringLiteral("销售出库数量")), QColor(255, 255, 210));
    EXPECT_FALSE(page->shadeOf(QStringLiteral("本期库存量")).isValid());
    page->btnSpName->click();
    page->cbbSpName->setEditText(QStringLiteral("货品G2"));
    page->btnCount->click();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Value(0, QStringLiteral("商品编码")).toString(), QStringLiteral("G2"));
    page->close();
}

// The summary read in parts (its first goods codes first, the rest beside the window on a
// session of its own) gives the rows, figures and order it gives read on the connection itself.
TEST_P(StockPagesTest, TheSummaryReadInPartsGivesTheRowsOfOneReadOnTheConnection)
{
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH")), *out = defOf(defs, QStringLiteral("SXCH"));
    ASSERT_TRUE(in && out);
    // Amounts such as 30.1234 and 15.0001 would bring out any difference in adding or rounding
    // between the two ways of reading.
    for (int i = 1; i <= 7; ++i) {
        const QString code = QStringLiteral("P%1").arg(i);
        writeBill(*in, QStringLiteral("JH.%1").arg(i), QDate(2024, 3, 2), true, code, i * 3.5, i * 30.1234);
        writeBill(*out, QStringLiteral("SX.%1").arg(i), QDate(2024, 3, 3), true, code, i, i * 15.0001);
        setStock(1, code, i * 2.5);
    }
    // Two of the seven goods codes make the first part, so five are left for the second.
    const SmallFirstScreen twoCodes(2);
    auto page = open<TfrmInOutSum>();
    db::DataSet &ds = dm->dsQryInOutSum;
    // Joins every cell of each row in order, so the comparison covers the figures, the columns and
    // the order of the rows at once.
    const auto rows = [&] {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds.FieldCount(); ++c)
                cells << ds.Value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    page->btnCount->click();
    ASSERT_TRUE(ds.Reading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }, 5000));
    // Copied out now, because the next reading replaces the rows in the same data set.
    const QStringList parts = rows();
    QStringList whole;
    {
        // The open transaction keeps the second reading on this connection, and FetchAll takes it
        // to its end before the rows are copied. The block ends the transaction before the page is
        // closed.
        db::Transaction t(con());
        page->btnCount->click();
        ds.FetchAll();
        whole = rows();
    }
    // Keeps two equally incomplete readings from passing as equal.
    EXPECT_EQ(parts.size(), 7);
    EXPECT_EQ(parts, whole);
    page->close();
}

// One goods item whose colour and spec one bill stores empty and another as NULL is one row,
// its balance the difference of both.
TEST_P(StockPagesTest, SummaryReadsEmptyAndNullTextsAsOne)
{
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH")), *out = defOf(defs, QStringLiteral("SXCH"));
    ASSERT_TRUE(in && out);
    writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 2), true, QStringLiteral("G1"), 6, 60);
    writeBill(*out, QStringLiteral("SX.1"), QDate(2024, 3, 3), true, QStringLiteral("G1"), 2, 30);
    // Compared as stored, '' and NULL are different values, and the goods would fall into two rows
    // with balances 6 and -2 instead of one with 4.
    con().exec(QStringLiteral("UPDATE CKJH_2 SET SpColor = '', SpKg = ''"));
    con().exec(QStringLiteral("UPDATE SXCH_2 SET SpColor = NULL, SpKg = NULL"));
    setStock(1, QStringLiteral("G1"), 4);
    auto page = open<TfrmInOutSum>();
    db::DataSet &ds = dm->dsQryInOutSum;
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Value(0, QStringLiteral("本期库存量")).toDouble(), 4.0);
    page->close();
}

// A renamed goods item: the next audit of it rewrites its stock row's texts, so the stock
// view and the summary's name filter show the new name and the unit.
TEST_P(StockPagesTest, ARenamedGoodsItemShowsItsNewNameAndUnitAfterItsNextAudit)
{
    setStock(1, QStringLiteral("G1"), 4);   // made before the rename, without a unit
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpName = '新名称', SpDw = '箱' WHERE SpCode = 'G1'"));
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_TRUE(in);
    // Goes through the bill type's own posting instead of writeBill, since the test is about what
    // an audit writes into StockInfo.
    std::unique_ptr<BillPosting> p = in->posting(*in, con());
    BillData b;
    b.header = {{"dDate", QDateTime(QDate(2024, 3, 10), QTime(0, 0))}, {"UnitCode", QStringLiteral("K1")},
                {"TheUnit", QStringLiteral("供应商")}, {"CKid", 1}};
    b.lines = {{{"SH", 1}, {"SpCode", QStringLiteral("G1")}, {"SpName", QStringLiteral("新名称")}, {"SpDw", QStringLiteral("箱")},
                {"SpQty", 2.0}, {"SpPrice", QStringLiteral("3")}, {"JK", 1}, {"JKPrice", QStringLiteral("3")},
                {"SpMoney", QStringLiteral("6")}}};
    // The result of save tells audit which bill to take, so the bill must be saved first.
    p->audit(p->save(b));
    {
        auto view = open<TfrmViewStock>();
        // One row, not two: the audit has updated the stock row made above instead of adding
        // another beside it.
        EXPECT_EQ(listed("货品名称"), QStringList{QStringLiteral("1/新名称")});
        EXPECT_EQ(listed("单位"), QStringList{QStringLiteral("1/箱")});
    }
    auto page = open<TfrmInOutSum>();
    page->btnSpName->click();
    // The filter compares the names on the bills, and the line posted above carries the new one.
    page->cbbSpName->setEditText(QStringLiteral("新名称"));
    page->btnCount->click();
    db::DataSet &ds = dm->dsQryInOutSum;
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Value(0, QStringLiteral("单位")).toString(), QStringLiteral("箱"));
    page->close();
}

INSTANTIATE_BOTH_ENGINES(StockPagesTest);

} // namespace
