/*
 * Drives the finance pages and their dialogs through their widgets, then compares the messages
 * shown and the stored rows with the expected ones. The fixture seeds partner K1 and one money
 * account, and replaces the partner and employee pickers with fixed answers. A dialog blocks the
 * click that opens it, so a test first registers a handler with onForm or onNextModal, then
 * clicks; the handler fills in the dialog and closes it or saves. Once the click returns, the test
 * reads settled amounts, advances and account balances back from the database.
 */
#include "core/bill/TfrmTradeBillInput.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "finance/MoneyBills.h"
#include "finance/SettlementBills.h"
#include "finance/TfrmEditInitMoney.h"
#include "finance/TfrmJHFK.h"
#include "finance/TfrmJHFKBill.h"
#include "finance/TfrmRfMoney.h"
#include "finance/TfrmSelectBill.h"
#include "finance/TfrmSXSK.h"
#include "finance/TfrmSXSKBill.h"
#include "finance/TfrmYfMoney.h"
#include "finance/TfrmYsMoney.h"
#include "finance/TfrmYsYfMoney.h"
#include "finance/TfrmYsYfMoneyBill.h"
#include "finance/TfrmYsGetCount.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "shell/TfrmMain.h"
#include "tests/common/BillForms.h"
#include "tests/common/MenuPages.h"
#include "tests/finance/FinanceRows.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace FinanceRows;

namespace {

// Shared set-up of these tests. The handlers capture this to reach dialogs and bank, so the
// fixture's state is visible inside the dialogs too.
class FinancePagesTest : public BillFormTest {
protected:
    void SetUp() override
    {
        BillFormTest::SetUp();
        // The advance of 80 is the figure later tests build on: 80.01 is refused against it, and
        // an advance bill of 1000 raises it to 1080.
        partner(con(), QStringLiteral("K1"), 80, 0);
        bank = bankAccount(con(), QStringLiteral("A"));
        // Answers with K1 and no dialog, whatever the form. YsMoney repeats the 80 stored above;
        // change both together or the box and the database disagree.
        Pickers::setPartnerPicker([](QWidget *) -> std::optional<Pickers::Partner> {
            Pickers::Partner p;
            p.CusCode = QStringLiteral("K1");
            p.CusName = QStringLiteral("单位K1");
            p.YsMoney = db::Money::fromInt(80);
            return p;
        });
        // Differs from 张三, whom a new receipt shows by default, so a picked employee can be told
        // from the default one.
        Pickers::setEmployeePicker([](QWidget *) -> std::optional<QString> { return QStringLiteral("李四"); });
    }
    // The picker marks the rows of these codes (none: closes with nothing marked).
    void pickBills(const QStringList &codes)
    {
        // The codes are captured by value because the handler runs later, when the picker opens.
        // It matches dataset rows to view rows by the same index, so the grid must show the
        // dataset in its own order. Select adds to the marks already made, which is how several
        // codes end up marked together; a code that is not listed marks nothing and raises no
        // error.
        onNextModal<TfrmSelectBill>([codes](TfrmSelectBill *p) {
            const db::DataSet &ds = dm->dsQrySelectBill;
            for (const QString &code : codes)
                for (int row = 0; row < ds.RecordCount(); ++row)
                    if (ds.Value(row, QStringLiteral("单据编号")).toString() == code)
                        p->DBGrid->selectionModel()->select(p->DBGrid->model()->index(row, 0),
                                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Confirms the picker; with an empty code list this happens with no row marked by the
            // loop.
            p->btnSelectClick();
        });
    }
    QVariant value(const QString &sql) { return con().scalar(sql); }
    int bank = 0;
};

// Compares the captions of six menu actions, then opens pages by class for three types, each of
// which must come back non-null.
TEST_F(FinancePagesTest, MenuItemsOpenTheSixPages)
{
    const auto w = showMainWindow();
    expectMenuCaptions(*w, {{"mmYsMoney", "应收账款期初管理"}, {"mmYfMoney", "应付账款期初管理"}, {"mmYs", "预收款单据管理"},
                            {"mmYf", "预付款单据管理"}, {"mmSXSK", "销售收款单据管理"}, {"mmCKFK", "采购付款单据管理"}});
    EXPECT_NE(w->openPage<TfrmYsMoney>(), nullptr);
    EXPECT_NE(w->openPage<TfrmRfMoney>(), nullptr);
    EXPECT_NE(w->openPage<TfrmJHFK>(), nullptr);
}

// Follows one receipt from picking its bills to the audited figures, then a second one paid from
// the partner's advance. The second part relies on what the first leaves behind: SX.2 still
// unsettled, the account at 160.5 and one stored receipt.
TEST_F(FinancePagesTest, ReceiptThroughThePickerSavedAndAudited)
{
    // Of 100, 10 is discount and 20 already settled, so 70 remains open. SXTH below is a return
    // and counts against the receipt; the last row is an opening balance of kind 1.
    settleable(con(), "SXCH", "SX.1", "K1", 100, 10, 20, true, QDate(2024, 3, 1));
    settleable(con(), "SXCH", "SX.2", "K1", 50, 0, 0, true, QDate(2024, 3, 2));
    settleable(con(), "SXTH", "ST.1", "K1", 30, 0, 0, true, QDate(2024, 3, 3));
    settleable(con(), "ZlInitMoney", "YS.1", "K1", 500, 0, 0, true, QDate(2024, 1, 1), 1);
    TfrmSXSK page;
    page.resize(1400, 800);
    page.show();
    dialogs->answers = {true};   // audit now? yes
    // Only registers the handler; the form opens at page.btnAdd->click() below, and the
    // expectations in here run during that click.
    onForm<TfrmSXSKBill>([this](TfrmSXSKBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建收款单"));
        EXPECT_EQ(f->edtEmp->text(), QStringLiteral("张三"));
        // Without a partner the bill picker must not open, hence no pickBills before this click.
        f->btnSelectSP->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择待收款的客户名称。")));
        f->btnCustom->click();
        EXPECT_EQ(f->edtCustomName->text(), QStringLiteral("K1)单位K1"));
        EXPECT_EQ(f->edtYs->text(), QStringLiteral("80.00"));
        chooseFirst(f->cbbBank);
        // The entry is made of the account's id, name and code; the code is the 6222 plus name
        // that bankAccount stored.
        EXPECT_EQ(f->cbbBank->currentText(), QStringLiteral("%1)A)6222A").arg(bank));
        // Three at once fill the first empty rows.
        pickBills({QStringLiteral("SX.1"), QStringLiteral("SX.2"), QStringLiteral("ST.1")});
        // pickBills comes before the click, since the picker has to find its handler when it
        // opens.
        f->btnSelectSP->click();
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("SX.1"));
        EXPECT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("销售出货单"));
        // Column 5 is the amount less the discount, 100 - 10 = 90. Column 8, this receipt's share,
        // also takes off the 20 already settled and proposes 70.
        EXPECT_EQ(f->strGrid->Cells(5, 1), QStringLiteral("90"));
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("70"));
        EXPECT_EQ(f->strGrid->Cells(1, 3), QStringLiteral("ST.1"));
        // The return's 30 enters with a minus sign, so the total below is 70 + 50 - 30 = 90.
        EXPECT_EQ(f->strGrid->Cells(8, 3), QStringLiteral("-30"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("90.00"));
        // A bill already in another row is refused; one bill replaces the row under the cursor.
        f->strGrid->setCurrent(1, 2);
        pickBills({QStringLiteral("SX.1")});
        f->btnSelectSP->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("表格中已存在相同业务单据信息，请重新选择。单号：SX.1")));
        // The cursor is put on row 2 again after the refusal, so the replacement does not depend
        // on where the refused attempt left it.
        f->strGrid->setCurrent(1, 2);
        pickBills({QStringLiteral("YS.1")});
        f->btnSelectSP->click();
        EXPECT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("YS.1"));
        EXPECT_EQ(f->strGrid->Cells(2, 2), QStringLiteral("期初应收款"));
        // Settles only part of the opening balance of 500. The total follows the edit: 70 + 120.5
        // - 30 = 160.5.
        type(f->strGrid, 8, 2, QStringLiteral("120.5"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("160.50"));
        f->btnSave->click();
    });
    // Runs the whole handler above; from here on the figures are those the save and the audit
    // stored.
    page.btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。")));
    // No WHERE is needed here or in the next line, as this is the only receipt stored so far.
    EXPECT_TRUE(db::variantToBool(value(QStringLiteral("SELECT IsSH FROM SXSK"))));
    EXPECT_EQ(money(con(), QStringLiteral("SELECT GetedMoney FROM SXSK")), m(160.5));
    // The audit adds to what was settled before: 20 + 70 = 90.
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.1"), m(90));
    EXPECT_EQ(settledOf(con(), "ZlInitMoney", "YS.1"), m(120.5));
    // The return's settled amount grows by a positive 30, although its grid row showed -30.
    EXPECT_EQ(settledOf(con(), "SXTH", "ST.1"), m(30));
    // SX.2 was replaced in the grid before the save, so the audit must leave it untouched.
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.2"), m(0));
    EXPECT_EQ(bankOf(con(), bank), m(160.5));
    // The list's dataset must already hold the new bill without a refresh by the test.
    EXPECT_EQ(SettlementBills::receipts().dataSet->RecordCount(), 1);

    // Audited right after the save, from the advance; "-" is refused naming its line.
    G.SaveAndSh = 1;
    // Drops the messages of the first receipt, so that those checked below can only come from the
    // second.
    dialogs->clear();
    onForm<TfrmSXSKBill>([this](TfrmSXSKBill *f) {
        f->btnCustom->click();
        chooseFirst(f->cbbBank);
        // Settles from the advance instead of the account: the advance has to cover the total, and
        // the account balance must stay as it is.
        f->btnYsMoney->setChecked(true);
        pickBills({QStringLiteral("SX.2")});
        f->btnSelectSP->click();
        type(f->strGrid, 8, 1, QStringLiteral("-"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("提示：第1行的“本次收款”“-”不是有效的金额。")));
        // The boxes' rounding decides nothing: 80.40 is beyond an advance of 80, both shown "80".
        G.MoneySet = QStringLiteral("0");
        type(f->strGrid, 8, 1, QStringLiteral("80.40"));
        // The next check compares the full list of messages, so the earlier ones must go first. It
        // proves that the refusal is the only message this save shows.
        dialogs->clear();
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("客户预收款余额不足结算本次单据，请取消使用预收款结算。")});
        G.MoneySet = QStringLiteral("0.00");
        // The smallest step over the advance that two decimals can show, now with the mask that
        // displays it.
        type(f->strGrid, 8, 1, QStringLiteral("80.01"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("客户预收款余额不足结算本次单据，请取消使用预收款结算。")));
        // Still just the first receipt: the three refused saves, with "-", 80.40 and 80.01, stored
        // nothing.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SXSK")).toInt(), 1);
        // Exactly the advance is accepted, so the limit is inclusive. The form stayed open after
        // each refusal, which lets one handler go through all the attempts.
        type(f->strGrid, 8, 1, QStringLiteral("80"));
        f->btnSave->click();
    });
    page.btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已保存并审核入账成功。")));
    // 80 - 80 = 0, while the account below keeps the 160.5 of the first receipt.
    EXPECT_EQ(advanceOf(con(), "K1", "YsMoney"), m(0));
    EXPECT_EQ(bankOf(con(), bank), m(160.5));
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.2"), m(80));
}

// The outstanding-bill picker marks as lists do: a click one row, Ctrl a further one; a
// double-click places the row clicked.
TEST_F(FinancePagesTest, BillPickerMarksAsListsDo)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    settleable(con(), "SXCH", "SX.2", "K1", 50, 0, 0, true, QDate(2024, 3, 2));
    // Opens a new picker for K1, plays the given clicks on it and returns the codes of the rows it
    // reports as marked. exec blocks until the clicks close the picker, so clicks that do not
    // close it would leave the test hanging.
    auto run = [&](const std::function<void(TfrmSelectBill *)> &clicks) {
        std::vector<QVariantMap> marked;
        // Capturing by reference is enough, because exec runs the handler before this lambda
        // returns.
        onNextModal<TfrmSelectBill>([&](TfrmSelectBill *p) { clicks(p); });
        TfrmSelectBill picker;
        picker.FType = QStringLiteral("OUT");
        picker.FCode = QStringLiteral("K1");
        picker.exec();
        // The marks are copied out before the dataset is closed; the dataset belongs to dm and is
        // shared by the successive pickers.
        marked = picker.markedRows();
        dm->dsQrySelectBill.Close();
        QStringList codes;
        for (const QVariantMap &r : marked)
            codes << r.value(QStringLiteral("单据编号")).toString();
        return codes;
    };
    // visualRect gives viewport coordinates, which is why the clicks go to DBGrid->viewport() and
    // not to the grid itself.
    auto rowPoint = [](TfrmSelectBill *p, int row) {
        return p->DBGrid->visualRect(p->DBGrid->model()->index(row, 1)).center();
    };
    // The second plain click replaces the first mark, so only row 1, SX.2, is left.
    EXPECT_EQ(run([&](TfrmSelectBill *p) {
                  QTest::mouseClick(p->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(p, 0));
                  QTest::mouseClick(p->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(p, 1));
                  p->btnSelectClick();
              }),
              QStringList{QStringLiteral("SX.2")});
    // With Ctrl the second click adds its row and both bills stay marked.
    EXPECT_EQ(run([&](TfrmSelectBill *p) {
                  QTest::mouseClick(p->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(p, 0));
                  QTest::mouseClick(p->DBGrid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(p, 1));
                  p->btnSelectClick();
              }).size(),
              2);
    // There is no btnSelectClick here: the double-click itself has to accept the row and close the
    // dialog.
    EXPECT_EQ(run([&](TfrmSelectBill *p) {
                  QTest::mouseClick(p->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(p, 0));
                  QTest::mouseDClick(p->DBGrid->viewport(), Qt::LeftButton, {}, rowPoint(p, 0));
              }),
              QStringList{QStringLiteral("SX.1")});
}

// Takes one receipt through the list page's actions: refusals on an empty list, then draft,
// audited, un-audited and deleted. Each step relies on the state the previous one left, so the
// order cannot be changed.
TEST_F(FinancePagesTest, ReceiptListAuditUnauditAndRefusals)
{
    TfrmSXSK page;
    page.resize(1400, 800);
    page.show();
    // Editing, deleting and viewing share one text, while audit and un-audit share another.
    const struct { std::function<void()> run; const char *text; } empty[] = {
        {[&] { page.EditRecord(); }, "当前没有收款单记录。"},   {[&] { page.DelRecord(); }, "当前没有收款单记录。"},
        {[&] { page.ViewRecord(); }, "当前没有收款单记录。"},   {[&] { page.ConfirRecord(); }, "当前没有收款单据。"},
        {[&] { page.CancelRecord(); }, "当前没有收款单据。"},
    };
    for (const auto &e : empty) {
        // Several entries expect the same text, so without clearing, an earlier message could
        // satisfy a later check.
        dialogs->clear();
        e.run();
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(e.text))) << e.text;
        // Each a warning, the un-audit's as the audit's.
        ASSERT_FALSE(dialogs->prompts.empty());
        // back() needs at least one prompt, which the assertion before it guarantees.
        EXPECT_EQ(dialogs->prompts.back().kind, Dialogs::Kind::Warning) << e.text;
    }
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    const BillDef d = SettlementBills::receipts();
    // Built by hand and saved through the posting class, so the page is tested without the form.
    // The receipt covers 60 of the bill's 100.
    BillData b;
    b.header = {{QStringLiteral("UnitCode"), QStringLiteral("K1")}, {QStringLiteral("BankID"), bank},
                {QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}};
    b.lines = {{{QStringLiteral("SH"), 1}, {QStringLiteral("BusBillCode"), QStringLiteral("SX.1")},
                {QStringLiteral("BillType"), QStringLiteral("销售出货单")}, {QStringLiteral("ThisGet"), QStringLiteral("60")}}};
    d.posting(d, con())->save(b);
    // The save went past the page, which therefore has to reload before it can act on the new
    // record.
    page.RefreshRecord();
    ASSERT_EQ(d.dataSet->RecordCount(), 1);
    EXPECT_EQ(page.DBGridDetail->dataSet()->RecordCount(), 1);
    // Viewed: the lines in the money mask, and the partner picker changes nothing.
    onForm<TfrmSXSKBill>([&](TfrmSXSKBill *f) {
        EXPECT_EQ(f->strGrid->Cells(3, 1), QStringLiteral("100.00"));
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("60.00"));
        const QString shown = f->edtCustomName->text();
        // Scripts a different partner than the one stored; if the viewed form took the answer, the
        // name compared below would change.
        scriptPartner(QStringLiteral("K2"), QStringLiteral("单位K2"), 1);
        f->btnCustom->click();
        EXPECT_EQ(f->edtCustomName->text(), shown);
    });
    page.ViewRecord();
    // The record is still a draft here, so there is no audit to undo.
    page.CancelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于未审核状态，不需执行此操作。")));
    page.ConfirRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核已成功。")));
    // The audit moves the 60 into an account that started at 0.
    EXPECT_EQ(bankOf(con(), bank), m(60));
    page.ConfirRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于审核状态，不需执行此操作。")));
    // While audited, the receipt refuses both edit and delete; the un-audit below is the way back
    // to a draft.
    page.EditRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已审核的单据不能修改，请去审后再修改。")));
    page.DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已审核的单据不能删除，请作去审处理后再删除。")));
    page.CancelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审已成功。")));
    // Un-auditing takes back both effects, the account's 60 and the bill's settled 60.
    EXPECT_EQ(bankOf(con(), bank), m(0));
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.1"), m(0));
    dialogs->answers = {true};
    page.DelRecord();
    // The lines are counted, not the header, to show that deleting a receipt takes its lines
    // along.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SXSK_2")).toInt(), 0);
}

// The payment form's counterpart of the receipt test. No amount is typed, so the figures come from
// the open rest the picker proposes: 200 - 20 discount = 180.
TEST_F(FinancePagesTest, PaymentThroughItsForm)
{
    settleable(con(), "CKJH", "JH.1", "K1", 200, 20);
    TfrmJHFK page;
    page.resize(1400, 800);
    page.show();
    dialogs->answers = {true};
    onForm<TfrmJHFKBill>([this](TfrmJHFKBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建采购付款单"));
        // An untouched form reports the missing account first; the incomplete grid is reported
        // only after partner and account are chosen.
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择付款帐户。")));
        f->btnCustom->click();
        chooseFirst(f->cbbBank);
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("表格中的业务单据信息填写不完整。")));
        pickBills({QStringLiteral("JH.1")});
        f->btnSelectSP->click();
        EXPECT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("采购入库单"));
        f->btnSave->click();
    });
    page.btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。")));
    EXPECT_EQ(settledOf(con(), "CKJH", "JH.1"), m(180));
    // A payment takes money out, and an account that started at 0 may go negative.
    EXPECT_EQ(bankOf(con(), bank), m(-180));
}

// The dialog stays open after a save for the next entry. One handler therefore covers the
// refusals, a successful save and the refused second balance for the same partner.
TEST_F(FinancePagesTest, OpeningBalanceAddedTwiceForOnePartner)
{
    TfrmYsMoney page;
    page.resize(1200, 700);
    page.show();
    onNextModal<TfrmEditInitMoney>([this](TfrmEditInitMoney *f) {
        const QString first = f->edtCode->text();
        EXPECT_EQ(first, QStringLiteral("YS.20240315-00001"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("往来单位名称不能为空。")));
        // The picker buttons are looked up by object name, so renaming them would make findChild
        // return null here.
        f->findChild<QToolButton *>(QStringLiteral("edtUnitButton"))->click();
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        typeText(f->edtMoney, QStringLiteral("1.2.3"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请输入期初金额。")));
        // A negative opening balance is accepted. The date is moved off 15 March so that the reset
        // checked after the save can be seen.
        f->edtMoney->setText(QStringLiteral("-500"));
        f->dDate->setDate(QDate(2024, 3, 1));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("保存成功，可继续录入下笔记录。")));
        // Ready for the next one: a new code, today's date and empty boxes.
        EXPECT_EQ(f->edtCode->text(), QStringLiteral("YS.20240315-00002"));
        EXPECT_EQ(f->dDate->date(), QDate(2024, 3, 15));
        EXPECT_TRUE(f->edtUnit->text().isEmpty());
        // The scripted picker gives K1 again, which now has an opening balance, so saving must
        // refuse the 300.
        f->findChild<QToolButton *>(QStringLiteral("edtUnitButton"))->click();
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        f->edtMoney->setText(QStringLiteral("300"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("提示：此往来单位的期初金额已经录入，请选择其它的往来单位。")));
        // Closing the dialog ends the click on btnAdd; a successful save alone does not.
        f->close();
    });
    page.btnAdd->click();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 1);
    EXPECT_EQ(money(con(), QStringLiteral("SELECT BillMoney FROM ZlInitMoney")), m(-500));
    // The first entry keeps the date and amount entered for it, although the form was reset and
    // filled again afterwards.
    EXPECT_EQ(db::variantToDateTime(value(QStringLiteral("SELECT dDate FROM ZlInitMoney"))).date(), QDate(2024, 3, 1));
    // Saving is enough for an opening balance to count as audited; the test performs no separate
    // audit.
    EXPECT_TRUE(db::variantToBool(value(QStringLiteral("SELECT IsSH FROM ZlInitMoney"))));
    ASSERT_EQ(MoneyBills::opening(1).dataSet->RecordCount(), 1);

    // Named by a draft receipt line: neither changed nor deleted until the line goes.
    con().exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode) VALUES ('SK.1', 1, 'YS.20240315-00001')"));
    dialogs->clear();
    page.EditRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录")));
    page.DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录")));
    // With the line gone the same delete goes through, once its question is answered with yes.
    con().exec(QStringLiteral("DELETE FROM SXSK_2"));
    dialogs->answers = {true};
    page.DelRecord();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 0);
}

// "查看" on a statement's opening receivable opens the opening balance, read-only.
TEST_F(FinancePagesTest, StatementOpensAnOpeningBalanceReadOnly)
{
    G.SysTip = 0;
    G.FirstRun = 1;
    G.StartWarningPending = 0;
    settleable(con(), QStringLiteral("ZlInitMoney"), QStringLiteral("YS.20240301-00001"), QStringLiteral("K1"), 500, 0, 0,
               true, QDate(2024, 3, 1), 1);
    MenuPages menu;
    auto *page = menu.open<TfrmYsGetCount>("mmYSCount");
    ASSERT_NE(page, nullptr);
    page->dDate1->setDate(QDate(2024, 3, 1));
    page->btnCount->click();
    // With exactly one row listed, the view button below can only refer to the opening balance.
    ASSERT_EQ(page->DBGrid->dataSet()->RecordCount(), 1);
    // Expectations inside the handler are skipped if the dialog never appears; the flag turns that
    // case into a failure.
    bool opened = false;
    onNextModal<TfrmEditInitMoney>([&](TfrmEditInitMoney *f) {
        opened = true;
        EXPECT_EQ(f->edtCode->text(), QStringLiteral("YS.20240301-00001"));
        EXPECT_TRUE(f->edtMoney->text().startsWith(QStringLiteral("500")));
        // Either way of blocking input is accepted, read-only or disabled. Likewise the save
        // button may be hidden or disabled.
        EXPECT_TRUE(f->edtMoney->isReadOnly() || !f->edtMoney->isEnabled());
        EXPECT_FALSE(f->btnSave->isVisible() && f->btnSave->isEnabled());
        f->close();
    });
    page->btnView->click();
    EXPECT_TRUE(opened);
}

// Carries an advance from draft to audited inside its dialog, then undoes the audit from the list
// page, checking the partner's advance and the account at both points.
TEST_F(FinancePagesTest, AdvanceAuditedInItsDialogUnauditedOnItsPage)
{
    TfrmYsYfMoney page;
    page.resize(1200, 700);
    page.show();
    onNextModal<TfrmYsYfMoneyBill>([this](TfrmYsYfMoneyBill *f) {
        // An audit works on a stored bill, so it is refused before the first save.
        f->btnSH->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据未保存，不能执行审核过程。")));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("结算帐户不能为空。")));
        chooseFirst(f->edtBank);
        f->findChild<QToolButton *>(QStringLiteral("edtCustomButton"))->click();
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        f->edtMoney->setText(QStringLiteral("1000"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。")));
        // What was saved is audited, not what the box says now.
        f->edtMoney->setText(QStringLiteral("5"));
        f->btnSH->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功,本单已生效！")));
        f->close();
    });
    page.btnAdd->click();
    // 80 from the set-up plus the saved 1000; had the unsaved 5 been audited, this would be 85.
    EXPECT_EQ(advanceOf(con(), "K1", "YsMoney"), m(1080));
    EXPECT_EQ(bankOf(con(), bank), m(1000));
    ASSERT_EQ(MoneyBills::advance(1).dataSet->RecordCount(), 1);
    dialogs->clear();
    page.EditRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。")));
    // ToolButton1 audits and ToolButton2 un-audits. Both refuse when the bill is already in the
    // state they lead to.
    page.ToolButton1->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("此单据已经处于审核状态，不需执行此操作。")));
    page.ToolButton2->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审核成功。")));
    // Back to the 80 of the set-up, not to 0: only this bill's 1000 is withdrawn.
    EXPECT_EQ(advanceOf(con(), "K1", "YsMoney"), m(80));
    EXPECT_EQ(bankOf(con(), bank), m(0));
    page.ToolButton2->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("此单据已经处于去审核状态，不需执行此操作。")));
}

} // namespace
