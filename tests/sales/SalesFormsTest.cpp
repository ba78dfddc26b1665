/*
 * Drives the sales delivery, order and return forms and their list pages through scripted clicks,
 * keystrokes and dialog replies, then checks the grid cells, the prompts and the database rows.
 * SetUp stores one warehouse, three goods and one customer, and scripts the pickers; a test then
 * puts codes in `chosen` and answers in `dialogs` before the click that needs them. Modal forms
 * are handled by a callback that must be registered before the call that opens the form, since
 * that call returns after the form is done. Amounts are checked twice where it matters: as shown
 * in the form and as posted to bills and stock.
 */
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "sales/SXCHPosting.h"
#include "sales/SalesBills.h"
#include "sales/TfrmSXCH.h"
#include "sales/TfrmSXCHBill.h"
#include "sales/TfrmSXCHD.h"
#include "sales/TfrmSXCHDBill.h"
#include "sales/TfrmSXTH.h"
#include "sales/TfrmSXTHBill.h"
#include "shell/TfrmMain.h"
#include "tests/common/BillForms.h"
#include "tests/common/MenuPages.h"
#include "tests/sales/SalesRows.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace SalesRows;

namespace {

// The tests address the bill grid by number: row 0 holds the headings and lines start at row 1.
// Column 0 is the line number, 1 the goods code, 2 the name, 6 the quantity, 7 the price, 8 the
// discount factor, 9 the discounted price and 10 the amount. Moving a column in the form means
// changing these numbers throughout.
class SalesFormsTest : public BillFormTest {
protected:
    // The figures are picked to exercise rounding with the customer's factor 0.9: A gives 10 x 0.9
    // = 9.00, B gives 2.9997, shown as 3.00, and C gives 2.025, exactly halfway between two cents.
    // Expected totals in several tests depend on them, so changing a price here breaks tests
    // further down.
    void SetUp() override
    {
        // Goes first, so that the settings and rows below are laid over what the base fixture
        // prepares.
        BillFormTest::SetUp();
        G.SXPrice = 1;
        G.DefaultCK = QStringLiteral("总仓");
        ck = warehouse(con(), QStringLiteral("总仓"));
        goods(con(), QStringLiteral("A"), 10);
        // The third argument is the barcode that the tests type into `edtSn` to scan this item.
        goods(con(), QStringLiteral("B"), 3.333, QStringLiteral("690123"));
        goods(con(), QStringLiteral("C"), 2.25);
        customer(con(), QStringLiteral("K1"), 0.9);
        // The code and the factor repeat those of the customer row above; the two have to agree,
        // because the forms see the partner through the picker while the books hold the row.
        scriptPartner(QStringLiteral("K1"), QStringLiteral("客户K1"), 0.9, QStringLiteral("地址"));
        // The tests assign `chosen` after this call and expect the picker to return the new codes,
        // so the member itself has to stay the source of the list.
        scriptGoodsPicker(chosen, &requests);
    }
    // Reads one column of the delivery header without a WHERE clause, so it names a definite bill
    // just while SXCH holds a single row. The column is put into the SQL text as it stands and
    // must therefore be a literal column name.
    QVariant sxch(const char *column)
    {
        return con().scalar(QStringLiteral("SELECT %1 FROM SXCH").arg(QLatin1String(column)));
    }

    // The order picker hands over the order with its line of 10 of goods A at 10, taken at the
    // discount factor `jk`.
    void offerOrder(const QString &order, double jk)
    {
        // The lambda runs later, when the form's order button is clicked, so it copies `order` and
        // `jk` instead of referring to the parameters. The data sets it points to belong to `dm`
        // and outlive the call.
        Pickers::setOrderLinesPicker([order, jk](int flag, QWidget *) -> std::optional<Pickers::OrderChoice> {
            EXPECT_EQ(flag, 2);
            db::DataSet &lines = dm->dsQrySelectDBill2;
            lines.CreateDataSet({QStringLiteral("CheckedSp"), QStringLiteral("SpCode"), QStringLiteral("SpName"),
                                 QStringLiteral("SpKg"), QStringLiteral("SpDW"), QStringLiteral("SpColor"),
                                 QStringLiteral("SpPrice"), QStringLiteral("SpQty"), QStringLiteral("JK"),
                                 QStringLiteral("JKPrice"), QStringLiteral("SpMoney"), QStringLiteral("SpDHQty"),
                                 QStringLiteral("SpNote")});
            // With `jk` 0.9 the line carries a discounted price of 9 and an amount of 90, with 0
            // delivered so far. The values follow the order of the columns created above.
            lines.AppendRecord({true, QStringLiteral("A"), QStringLiteral("货品A"), QString(), QString(), QString(), 10.0,
                                10.0, jk, 10 * jk, 100 * jk, 0.0, QString()});
            return Pickers::OrderChoice{order, &dm->dsQrySelectDBill, &lines};
        });
    }

    // Id of the warehouse created in SetUp. The combo box shows it in front of the name, as in
    // "%1)总仓", so the tests build that text from it.
    int ck = 0;
    QStringList chosen;
    // Records what the forms asked the goods picker for, letting a test check both the number of
    // openings and the bill type passed.
    std::vector<Pickers::GoodsRequest> requests;
};

TEST_F(SalesFormsTest, MenuItemsOpenTheThreePages)
{
    const auto w = showMainWindow();
    expectMenuCaptions(*w, {{"mmSXDH", "销售订货单据管理"}, {"mmSXCH", "销售出库单管理"}, {"mmSXTH", "销售退货单管理"}});
    EXPECT_NE(w->openPage<TfrmSXCH>(), nullptr);
    EXPECT_NE(w->openPage<TfrmSXTH>(), nullptr);
    EXPECT_NE(w->openPage<TfrmSXCHD>(), nullptr);
}

// Takes one delivery from an empty form to posted stock: customer, picked goods, two scans, a
// typed quantity, then save with the audit question answered yes.
TEST_F(SalesFormsTest, NewDeliveryThroughPickersAndBarcodeSavedAndAudited)
{
    setStock(con(), ck, QStringLiteral("A"), 5);
    TfrmSXCH page;
    page.resize(1400, 800);
    page.show();
    dialogs->answers = {true};   // audit now? yes
    // Registered before the click on `btnAdd`, because the form is worked while that click is
    // still running. The checks after the click rely on the form having been saved.
    onForm<TfrmSXCHBill>([this](TfrmSXCHBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建销售出货单"));
        EXPECT_EQ(f->edtEmp->text(), QStringLiteral("张三"));
        EXPECT_EQ(f->cbbInStock->currentText(), QStringLiteral("%1)总仓").arg(ck));
        // Goods before a customer are refused.
        f->btnSelectSP->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择销售客户。")));
        f->btnCustom->click();
        EXPECT_EQ(f->edtCustomName->text(), QStringLiteral("K1)客户K1"));
        chosen = {QStringLiteral("A")};
        // Goods are written from the current row, so the cursor is put on the first line before
        // picking.
        f->strGrid->setCurrent(1, 1);
        f->btnSelectSP->click();
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("A"));
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("0.9"));
        EXPECT_EQ(f->strGrid->Cells(9, 1), QStringLiteral("9.00"));
        // The same barcode is entered twice. The second scan has to raise the quantity of the line
        // the first one made, not start another line.
        f->edtSn->setText(QStringLiteral("690123"));
        QTest::keyClick(f->edtSn, Qt::Key_Return);
        f->edtSn->setText(QStringLiteral("690123"));
        QTest::keyClick(f->edtSn, Qt::Key_Return);
        EXPECT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("B"));
        EXPECT_EQ(f->strGrid->Cells(6, 2), QStringLiteral("2"));
        // 3.333 x 0.9 shows 3.00, and the amount is 2 x 3.00.
        EXPECT_EQ(f->strGrid->Cells(9, 2), QStringLiteral("3.00"));
        EXPECT_EQ(f->strGrid->Cells(10, 2), QStringLiteral("6.00"));
        // Raises A from 1 to 100: 100 x 9.00 = 900.00, which with B's 6.00 makes 906.00, and 100 +
        // 2 makes the quantity 102.
        type(f->strGrid, 6, 1, QStringLiteral("100"));
        EXPECT_EQ(f->strGrid->Cells(10, 1), QStringLiteral("900.00"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("906.00"));
        EXPECT_EQ(f->edtQty->text(), QStringLiteral("102"));
        f->btnSave->click();
    });
    page.btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。")));
    // One request in all: the click refused for want of a customer never reached the picker, and
    // the scans do not go through it.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].billType, QStringLiteral("SX"));
    EXPECT_TRUE(db::variantToBool(sxch("IsSH")));
    EXPECT_EQ(db::Money::fromVariant(sxch("BillMoney")), db::Money::fromInt(906));
    // 5 in stock less 100 sold is -95. B had no stock set, so its 2 sold leave -2; the audit lets
    // both go below zero here.
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), -95);
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("B")), -2);
    // The list shows the new bill at once.
    EXPECT_EQ(sxchBill().dataSet->RecordCount(), 1);
}

// The discounted price is rounded as shown (half to even), the amount taken from it.
TEST_F(SalesFormsTest, RecomputeRoundsAsShown)
{
    // The third and fourth cases are exact halves: 2.25 x 0.5 = 1.125 goes down to 1.12 and 2.35 x
    // 0.5 = 1.175 goes up to 1.18, the even cent both times. Amounts show which price was used: 3
    // x 1.18 = 3.54, whereas the unrounded 1.175 would give 3.525, and 100 x 3.00 = 300.00, not
    // 299.97.
    const struct {
        const char *qty, *price, *jk, *jkPrice, *amount;
    } cases[] = {
        {"1", "3.333", "0.9", "3.00", "3.00"},
        {"100", "3.333", "0.9", "3.00", "300.00"},
        {"1", "2.25", "0.5", "1.12", "1.12"},
        {"3", "2.35", "0.5", "1.18", "3.54"},
        {"2.5", "4", "1", "4.00", "10.00"},
    };
    TfrmSXCHBill f;
    f.NewBill();
    int row = 1;
    // The rows of earlier cases stay in the grid, so the total checked after the loop covers them
    // all.
    for (const auto &c : cases) {
        f.strGrid->setCells(1, row, QStringLiteral("A"));
        f.strGrid->setCells(6, row, QString::fromLatin1(c.qty));
        f.strGrid->setCells(7, row, QString::fromLatin1(c.price));
        f.strGrid->setCells(8, row, QString::fromLatin1(c.jk));
        f.recompute();
        EXPECT_EQ(f.strGrid->Cells(9, row), QString::fromLatin1(c.jkPrice)) << c.price << " x " << c.jk;
        EXPECT_EQ(f.strGrid->Cells(10, row), QString::fromLatin1(c.amount)) << c.qty << " x " << c.jkPrice;
        ++row;
    }
    // 3.00 + 300.00 + 1.12 + 3.54 + 10.00 = 317.66, the sum of the rounded amounts.
    EXPECT_EQ(f.edtMoney->text(), QStringLiteral("317.66"));
    // A line without a discount gets no price, no amount and counts in no total.
    f.strGrid->setCells(1, row, QStringLiteral("B"));
    f.strGrid->setCells(6, row, QStringLiteral("1"));
    f.strGrid->setCells(7, row, QStringLiteral("5"));
    f.recompute();
    // Column 8 was left empty on this row, so the price of 5 and the quantity of 1 give nothing
    // and the total stays as it was.
    EXPECT_TRUE(f.strGrid->Cells(10, row).isEmpty());
    EXPECT_EQ(f.edtMoney->text(), QStringLiteral("317.66"));
}

// Goods picked several at once are written quietly and recomputed once: every line and the
// totals come out as when each is picked on its own, and a scan after them adds to its line.
TEST_F(SalesFormsTest, GoodsPickedTogetherAreRecomputedLikeGoodsPickedOneByOne)
{
    TfrmSXCHBill f;
    f.NewBill();
    f.btnCustom->click();
    chosen = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    f.strGrid->setCurrent(1, 1);
    f.btnSelectSP->click();
    // C is the halfway case: 2.25 x 0.9 = 2.025 becomes 2.02. The order matches `chosen`, as the
    // picked goods fill rows 1 to 3 in that order.
    const struct {
        const char *code, *jkPrice, *amount;
    } lines[] = {{"A", "9.00", "9.00"}, {"B", "3.00", "3.00"}, {"C", "2.02", "2.02"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.strGrid->Cells(1, i + 1), QString::fromLatin1(lines[i].code));
        EXPECT_EQ(f.strGrid->Cells(9, i + 1), QString::fromLatin1(lines[i].jkPrice)) << lines[i].code;
        EXPECT_EQ(f.strGrid->Cells(10, i + 1), QString::fromLatin1(lines[i].amount)) << lines[i].code;
    }
    EXPECT_EQ(f.edtQty->text(), QStringLiteral("3"));
    EXPECT_EQ(f.edtMoney->text(), QStringLiteral("14.02"));
    // The scan has to find B on row 2 among the lines written together: its quantity becomes 2,
    // its amount 2 x 3.00 = 6.00, and the total rises from 14.02 to 17.02.
    f.edtSn->setText(QStringLiteral("690123"));
    QTest::keyClick(f.edtSn, Qt::Key_Return);
    EXPECT_EQ(f.strGrid->Cells(6, 2), QStringLiteral("2"));
    EXPECT_EQ(f.strGrid->Cells(10, 2), QStringLiteral("6.00"));
    EXPECT_EQ(f.edtMoney->text(), QStringLiteral("17.02"));
}

// Walks the save checks in sequence on one form. Each step mends what the step before was refused
// for and leaves the next fault in place, so the steps can't be reordered or dropped on their own.
TEST_F(SalesFormsTest, SaveRefusalsLeaveTheFormAndTheBooks)
{
    // With this set, saving more than the stock brings up a question; the last refusal below
    // depends on it.
    G.NoOutStock = 1;
    setStock(con(), ck, QStringLiteral("A"), 5);
    TfrmSXCHBill f;
    f.NewBill();
    f.show();
    expectRefusals(f.btnSave, QStringLiteral("SXCH"), {
        {[&] { f.edtEmp->clear(); }, "请选择经手人。"},
        {[&] { f.edtEmp->setText(QStringLiteral("张三")); }, "请选择销售出库客户。"},
        {[&] {
             f.btnCustom->click();
             f.cbbInStock->clear();
         },
         "请选择出库仓库。"},
        // The refusal dropped the list down: the warehouse is chosen from it.
        {[&] {
             f.cbbInStock->hidePopup();
             f.cbbInStock->setCurrentIndex(f.cbbInStock->findText(QStringLiteral("%1)总仓").arg(ck)));
         },
         "表格中的货品资料填写不完整。如数量，单价等"},
        {[&] {
             f.strGrid->setCells(1, 1, QStringLiteral("A"));
             f.strGrid->setCells(2, 1, QStringLiteral("货品A"));
             for (int c = 6; c <= 10; ++c)
                 f.strGrid->setCells(c, 1, QStringLiteral("1"));
             // Overwrites the valid price from the loop, so the bad number is the one thing wrong
             // with an otherwise complete line.
             f.strGrid->setCells(7, 1, QStringLiteral("1x"));
         },
         "第1行“单价”不是有效的数字，请重新输入。"},
        {[&] {
             f.strGrid->setCells(7, 1, QStringLiteral("1"));
             f.strGrid->setCells(6, 1, QStringLiteral("6"));
             // Six against five in stock raises the question, and answering no counts as a refusal
             // to save.
             dialogs->answers = {false};
         },
         "货品【A】的当前出库数量大于该货品的库存数量，是否继续保存该单据？"},
    });
    // Five in stock: no question, saved.
    dialogs->clear();
    // The quantity equals the stock. The question is for quantities greater than the stock, so the
    // one scripted answer is left for the audit question.
    f.strGrid->setCells(6, 1, QStringLiteral("5"));
    dialogs->answers = {false};   // not audited now
    f.btnSave->click();
    EXPECT_FALSE(dialogs->shown(QStringLiteral("货品【A】的当前出库数量大于该货品的库存数量，是否继续保存该单据？")));
    EXPECT_EQ(rows(con(), QStringLiteral("SXCH")), 1);
    f.close();
}

// Saving is set to go on to the audit, but the user lacks the right to it. The bill must be stored
// as a draft, with no answer scripted for an audit question.
TEST_F(SalesFormsTest, WithoutTheAuditRightTheDraftIsOnlySaved)
{
    G.LoginUserCode = QStringLiteral("U1");
    con().exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, ModuleEnName, CanPop, MainKey, UpKey) "
                              "VALUES ('U1', 'mmSXCH', 1, 10, 0)"));
    // UpKey 10 places the audit button under the delivery module's MainKey 10 from the row above;
    // CanPop is 1 for the module and 0 for the button.
    con().exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, ModuleEnName, CanPop, MainKey, UpKey) "
                              "VALUES ('U1', 'btnSh', 0, 11, 10)"));
    G.SaveAndSh = 1;
    TfrmSXCHBill f;
    onNextModal<TfrmSXCHBill>([&](TfrmSXCHBill *form) {
        form->btnCustom->click();
        form->strGrid->setCurrent(1, 1);
        chosen = {QStringLiteral("C")};
        form->btnSelectSP->click();
        form->btnSave->click();
        form->close();
    });
    f.AddRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已成功存入草稿。")));
    EXPECT_FALSE(db::variantToBool(sxch("IsSH")));
}

// Edits a stored draft of three lines twice with the same changes, first closing without saving
// and then saving, to show that the changes reach the database through the save alone.
TEST_F(SalesFormsTest, DraftEditedWithLinesRemovedAndBlanked)
{
    SXCHPosting p(sxchBill(), con());
    BillData b = bill(ck, {{"A", 1, 10}, {"B", 2.5, 3}, {"C", 4, 2}});
    const QString code = p.save(b);
    // A fresh form is built on each call, so the second edit starts again from the stored bill and
    // not from what the first one left on screen.
    auto edit = [&](bool save) {
        TfrmSXCHBill f;
        onNextModal<TfrmSXCHBill>([&](TfrmSXCHBill *form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("编辑销售出库单"));
            // Loaded lines keep their stored figures.
            EXPECT_EQ(form->strGrid->Cells(6, 2), QStringLiteral("2.5"));
            form->strGrid->setCurrent(1, 1);
            dialogs->answers = {true, false};   // remove the line; do not audit
            form->mmDel->trigger();
            // Removing A moves B up to row 1, yet B keeps its line number 2; lines are not
            // renumbered.
            EXPECT_EQ(form->strGrid->Cells(1, 1), QStringLiteral("B"));
            EXPECT_EQ(form->strGrid->Cells(0, 1), QStringLiteral("2"));
            // Starts at column 1, so the line number in column 0 stays behind. A row with a number
            // and no goods must still be left out by the save.
            for (int c = 1; c < form->strGrid->ColCount(); ++c)
                form->strGrid->setCells(c, 2, QString());   // C blanked
            if (save)
                form->btnSave->click();
            form->close();
        });
        f.EditRecord(code);
    };
    edit(false);
    // Closed unsaved, the bill still has its three lines.
    EXPECT_EQ(rows(con(), QStringLiteral("SXCH_2")), 3);
    edit(true);
    const BillData stored = p.load(code);
    ASSERT_EQ(stored.lines.size(), 1u);
    EXPECT_EQ(stored.lines[0].value("SpCode").toString(), QStringLiteral("B"));
    EXPECT_EQ(stored.lines[0].value("SH").toInt(), 2);
    EXPECT_DOUBLE_EQ(stored.lines[0].value("SpQty").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(db::Money::fromVariant(stored.header.value("BillQty")).toDouble(), 2.5);
}

// Runs the list page's commands on a single bill through its states: draft, audited, held by a
// receipt, failing in the un-audit, and invoiced. Each step starts from the state the one before
// left.
TEST_F(SalesFormsTest, ListAuditUnauditRefusalsAndInvoiceNumber)
{
    // Stores the draft directly through the posting class, so the list has a bill without a form
    // being opened.
    SXCHPosting p(sxchBill(), con());
    BillData b = bill(ck, {{"A", 2, 10}});
    const QString code = p.save(b);
    TfrmSXCH page;
    page.resize(1400, 800);
    page.show();
    ASSERT_EQ(sxchBill().dataSet->RecordCount(), 1);
    page.CancelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于未审核状态，不需执行此操作。")));
    page.ConfirRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功。")));
    // No stock was set for A, so auditing the 2 delivered leaves -2.
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), -2);
    page.ConfirRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于审核状态，不需执行此操作。")));
    page.EditRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已审核的单据不能修改，请去审后再修改。")));
    page.DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已审核不能删除，请去审后再删除。")));
    // A receipt line naming the bill in BusBillCode is enough to block the un-audit. It is deleted
    // again below so that the next attempt gets past this check.
    con().exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode) VALUES ('SK.1', 1, :c)"), {{":c", code}});
    page.CancelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审失败，已有收款记录，不能去审。")));
    con().exec(QStringLiteral("DELETE FROM SXSK_2"));
    // A failure inside the un-audit rolls it back whole and says why.
    con().exec(QStringLiteral("DROP TABLE SXCHD_2"));
    // Gives the bill an order code, so that the un-audit has order lines to deal with while their
    // table is gone.
    con().exec(QStringLiteral("UPDATE SXCH SET DBillCode = 'SD.X'"));
    dialogs->clear();
    page.CancelRecord();
    // Stops the test before `back()` is called on an empty list. The last text is compared by its
    // beginning, as the error's own wording follows it.
    ASSERT_FALSE(dialogs->prompts.empty());
    EXPECT_TRUE(dialogs->texts().back().startsWith(QStringLiteral("单据去审失败。")));
    // Bill flag and stock are both checked: a rollback of just one of them would leave the books
    // at odds.
    EXPECT_TRUE(db::variantToBool(sxch("IsSH")));
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), -2);

    // The spaces around the number are there to be trimmed; the stored value is compared without
    // them.
    dialogs->inputs = {QStringLiteral(" FP-9 ")};
    page.UpdateInvoiceNumber();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("更新发票号码成功。")));
    EXPECT_EQ(sxch("FpCode").toString(), QStringLiteral("FP-9"));
    EXPECT_TRUE(db::variantToBool(sxch("IsFp")));
    // Cancelled: nothing written, nothing said.
    dialogs->clear();
    // No further input is scripted, which the prompt takes as a cancel. The number stored before
    // must survive.
    page.UpdateInvoiceNumber();
    EXPECT_FALSE(dialogs->shown(QStringLiteral("更新发票号码成功。")));
    EXPECT_EQ(sxch("FpCode").toString(), QStringLiteral("FP-9"));
}

// Follows one order from its form to a partial delivery, to a second delivery that is opened but
// not saved, and to the order list. It shows how the order's discount of 5 is used up by the first
// delivery.
TEST_F(SalesFormsTest, OrderAuditedPickedUpDeliveredAndShownInItsList)
{
    // The order, through its form.
    TfrmSXCHDBill of;
    dialogs->answers = {true};
    onNextModal<TfrmSXCHDBill>([&](TfrmSXCHDBill *f) {
        EXPECT_EQ(f->strGrid->ColCount(), 13);
        EXPECT_EQ(f->strGrid->Cells(11, 0), QStringLiteral("到货数量"));
        f->btnCustom->click();
        chosen = {QStringLiteral("A")};
        f->strGrid->setCurrent(1, 1);
        f->btnSelectSP->click();
        type(f->strGrid, 6, 1, QStringLiteral("10"));
        f->edtYhMoney->setText(QStringLiteral("5"));
        f->btnSave->click();
        f->close();
    });
    of.AddRecord();
    const QString order = con().scalar(QStringLiteral("SELECT BillCode FROM SXCHD")).toString();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SXCHD"))));
    // 10 x 9.00 = 90, less the discount of 5, leaves 85.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT GetedMoney FROM SXCHD"))), db::Money::fromInt(85));

    // Picked up by a delivery: 4 of 10 delivered.
    offerOrder(order, 0.9);
    TfrmSXCHBill df;
    dialogs->answers = {true};
    onNextModal<TfrmSXCHBill>([&](TfrmSXCHBill *f) {
        f->btnDBill->click();
        EXPECT_EQ(f->edtDBillCode->text(), order);
        EXPECT_EQ(f->edtCustomName->text(), QStringLiteral("K1)客户K1"));
        EXPECT_EQ(f->edtYhMoney->text(), QStringLiteral("5"));
        EXPECT_EQ(f->strGrid->Cells(10, 1), QStringLiteral("90.00"));
        type(f->strGrid, 6, 1, QStringLiteral("4"));
        // 4 x 9.00 = 36.00, less the order's whole discount of 5, leaves 31.00; the discount is
        // not split by the quantity delivered.
        EXPECT_EQ(f->edtGetPay->text(), QStringLiteral("31.00"));
        f->btnSave->click();
        f->close();
    });
    df.AddRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。")));
    // The next delivery from the order takes none of the discount the first took whole.
    TfrmSXCHBill next;
    // The picker still hands over the same order, so the 0 expected for the discount must come
    // from what the saved delivery took.
    onNextModal<TfrmSXCHBill>([&](TfrmSXCHBill *f) {
        f->btnDBill->click();
        EXPECT_EQ(f->edtDBillCode->text(), order);
        EXPECT_EQ(f->edtYhMoney->text(), QStringLiteral("0"));
        f->close();
    });
    next.AddRecord();

    // Built after the deliveries so that the list loads the order with its delivered quantity.
    // That is 4 of 10, as the second delivery was closed without saving.
    TfrmSXCHD page;
    page.resize(1400, 800);
    page.show();
    db::DataSet *ds = sxchdBill().dataSet;
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->AsString(QStringLiteral("DHState")), QStringLiteral("部份到货"));
    EXPECT_DOUBLE_EQ(ds->AsFloat(QStringLiteral("BillDHQty")), 4);
    page.CancelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该订货单据已经入库生效，不能去审。")));
}

// Another workstation picked up the same order and saved first: this form showed the order's
// discount when it picked it up, its save stores the delivery with 0 and says so, and the
// order's discount is taken once in all.
TEST_F(SalesFormsTest, ADeliverySavedAfterAnotherTookTheOrdersDiscountIsStoredWithoutItAndSaysSo)
{
    BillData o = bill(ck, {{QStringLiteral("A"), 10, 10}});
    o.header.insert(QStringLiteral("NotGetMoney"), db::Money::fromInt(5).toVariant());
    SXCHDPosting orders(sxchdBill(), con());
    const QString order = orders.save(o);
    // The order is audited before it is offered, as in the test above, where saving the order also
    // audits it.
    orders.audit(order);
    offerOrder(order, 1);
    TfrmSXCHBill df;
    onNextModal<TfrmSXCHBill>([&](TfrmSXCHBill *f) {
        // ASSERT_EQ returns from the callback when it fails, and there is no `close()` at the end
        // as in the other tests. The guard ends the modal form on either way out, so that
        // `AddRecord` can return.
        Closer closer{f};
        f->btnDBill->click();
        ASSERT_EQ(f->edtYhMoney->text(), QStringLiteral("5"));
        type(f->strGrid, 6, 1, QStringLiteral("4"));
        // The other workstation's delivery from the order, with the whole discount, first.
        db::Connection other;
        other.open(con().params());
        BillData first = bill(ck, {{QStringLiteral("A"), 2, 10}}, QStringLiteral("K1"), order);
        first.header.insert(QStringLiteral("NotGetMoney"), db::Money::fromInt(5).toVariant());
        SXCHPosting(sxchBill(), other).save(first);
        // Drops earlier prompts so that the notice checked below can come from this save alone.
        // The answer declines the audit.
        dialogs->clear();
        dialogs->answers = {false};
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("订单的优惠金额已由先保存的单据取得，本单按优惠金额0保存。")))
            << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(f->edtYhMoney->text(), QStringLiteral("0"));
        // 4 x 10 = 40.00 with nothing taken off; with the discount it would be 35.00.
        EXPECT_EQ(f->edtGetPay->text(), QStringLiteral("40.00"));
    });
    df.AddRecord();
    EXPECT_EQ(rows(con(), QStringLiteral("SXCH")), 2);
    // Two deliveries are stored, and together they took the order's 5 once: 5 in the first and 0
    // in the second.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SUM(NotGetMoney) FROM SXCH"))), db::Money::fromInt(5));
}

// Unlike a delivery, a return takes its goods before a customer is chosen, but it does need a
// warehouse first.
TEST_F(SalesFormsTest, ReturnAuditedInItsForm)
{
    TfrmSXTHBill f;
    dialogs->answers = {true};
    onNextModal<TfrmSXTHBill>([&](TfrmSXTHBill *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("新建销售退货单"));
        form->cbbInStock->clear();
        chosen = {QStringLiteral("C")};
        form->btnSelectSP->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择退货仓。")));
        // The refusal dropped the list down: the warehouse is chosen from it.
        form->cbbInStock->hidePopup();
        form->cbbInStock->setCurrentIndex(form->cbbInStock->findText(QStringLiteral("%1)总仓").arg(ck)));
        form->strGrid->setCurrent(1, 1);
        form->btnSelectSP->click();   // no customer needed for a return's goods
        // Without a customer the plain price of C appears in the price column.
        EXPECT_EQ(form->strGrid->Cells(7, 1), QStringLiteral("2.25"));
        form->btnCustom->click();
        form->edtFpCode->setText(QStringLiteral("F1"));
        type(form->strGrid, 6, 1, QStringLiteral("3"));
        form->btnSave->click();
        form->close();
    });
    f.AddRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。")));
    // Stock moves the other way from a delivery: no stock of C was set, so 3 returned leave 3.
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("C")), 3);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BillCode FROM SXTH")).toString(), QStringLiteral("ST.20240315-00001"));
    // Typing an invoice number in the form is enough for the save to mark the bill as invoiced.
    EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsFp FROM SXTH"))));
}

} // namespace
