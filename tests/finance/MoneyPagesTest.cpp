/*
 * Drives the money pages and their entry dialogs as a user would, through buttons, keys, lists and
 * pickers, then checks the messages shown, the rows stored and the account balances. Most tests
 * open a page from its menu item, register a handler with onNextModal, and click the button that
 * opens the dialog. The handler has to be registered first, because it works inside the modal
 * dialog before that click returns; the checks after the click see the finished result. The
 * fixture supplies one bank account, one fee and fixed picker answers, and dialogs records the
 * messages and supplies scripted answers.
 */
#include "core/bill/TfrmTradeBillInput.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "core/bill/DropDownCombo.h"
#include "finance/TfrmBankBillInput.h"
#include "finance/TfrmBankBillPage.h"
#include "finance/TfrmEditInitMoney.h"
#include "finance/TfrmYsYfMoneyBill.h"
#include "finance/TfrmBankDetail.h"
#include "finance/TfrmSRDJ.h"
#include "finance/TfrmSRDJBill.h"
#include "finance/TfrmViewBankMoney.h"
#include "finance/TfrmYfPayCount.h"
#include "finance/TfrmYfSum.h"
#include "finance/TfrmYsGetCount.h"
#include "finance/TfrmYsSum.h"
#include "finance/TfrmZCDJ.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "shell/OperatorStore.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "tests/common/Scripted.h"
#include "tests/finance/MoneyFixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <QToolButton>

namespace {

using namespace Money;

// Fixture for the money tests. It signs in through its base class, sets the options the tests
// count on, and replaces the fee and employee pickers with functions that answer at once, so no
// picker window has to be operated.
class MoneyPagesTest : public SignedInTest {
protected:
    // A deposit's account, handler and amount, then its save.
    static void saveDeposit(TfrmInBankBill *f, const QString &amount)
    {
        // The account is chosen after the list has been opened and closed, so the index refers to
        // the list as it stands after opening. Index 0 is the fixture's account in the tests that
        // call this helper, since they add no second one.
        f->edtBank->showPopup();
        f->edtBank->hidePopup();
        f->edtBank->setCurrentIndex(0);
        // The click goes to the employee picker installed by SetUp, which answers 李四 without
        // showing a window.
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        f->edtMoney->setText(amount);
        // Whether the save succeeds is left to the caller: some tests use this helper for saves
        // that must be refused, so it asserts nothing itself.
        f->btnSave->click();
    }
    void SetUp() override
    {
        SignedInTest::SetUp();
        // A skip in the base SetUp ends only that function, so it has to be asked for here;
        // otherwise the inserts below would run for a test that is not going to take place.
        if (IsSkipped())
            return;
        G.SysTip = 0;
        G.FirstRun = 1;
        G.StartWarningPending = 0;
        // The default handler differs from the picker's 李四, so a test can tell a prefilled name
        // from a picked one.
        G.DefaultEmp = QStringLiteral("张三");
        G.SaveAndSh = 0;
        G.SavedPopPrint = 0;
        // This mask decides how amounts look in the income bill: 250 shows as 250.00 and a stored
        // 12.3456 as 12.35.
        G.MoneySet = QStringLiteral("0.00");
        // The id is kept because the tests compare stored bills and balances by account id, and
        // the id is also part of the text shown in the account lists.
        bank = account(con(), QStringLiteral("工行"));
        con().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
        Pickers::setFeePicker([](QWidget *) -> std::optional<QString> { return QStringLiteral("房租"); });
        Pickers::setEmployeePicker([](QWidget *) -> std::optional<QString> { return QStringLiteral("李四"); });
    }
    void TearDown() override
    {
        // Order matters here: the pages close first, the pickers are reset next because they are
        // static and would outlast this test, and the base class tears down last.
        pages.close();
        Pickers::setFeePicker(nullptr);
        Pickers::setEmployeePicker(nullptr);
        // Widgets released with deleteLater are destroyed only when their deferred event is
        // delivered. Delivering those events now makes the widgets go before the base class takes
        // down what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }
    template <class Page>
    Page *open(const char *item)
    {
        // Opening through the pages member is what lets TearDown close the page, so a test need
        // not do it. Callers that go on to use the page check the result for null first.
        return pages.open<Page>(item);
    }
    // Closes the dialog when a handler ends, whichever way it ends. A failed ASSERT returns early
    // from the handler, and a dialog still open then would keep the click that opened it from
    // returning. Declare it first in the handler so that it covers every exit after it.
    struct Closer {
        QWidget *f;
        ~Closer() { f->close(); }
    };
    MenuPages pages;
    int bank = 0;
};

// Checks the pairing of menu item and page by window title, then the account id columns of the
// three bank lists.
TEST_P(MoneyPagesTest, EveryMoneyMenuItemOpensItsPage)
{
    EXPECT_EQ(open<TfrmSRDJ>("mmSRDJ")->windowTitle(), QStringLiteral("日常收入管理"));
    EXPECT_EQ(open<TfrmZCDJ>("mmZCDJ")->windowTitle(), QStringLiteral("日常支出管理"));
    EXPECT_EQ(open<TfrmViewBankMoney>("mmBankView")->windowTitle(), QStringLiteral("银行帐户余额查询"));
    EXPECT_EQ(open<TfrmBankDetail>("mmBankDetail")->windowTitle(), QStringLiteral("银行帐户收支明细"));
    EXPECT_EQ(open<TfrmYsGetCount>("mmYSCount")->windowTitle(), QStringLiteral("应收往来账款对账单"));
    EXPECT_EQ(open<TfrmYfPayCount>("mmYfCount")->windowTitle(), QStringLiteral("应付往来账款对账单"));
    EXPECT_EQ(open<TfrmYsSum>("mmYsSum")->windowTitle(), QStringLiteral("应收客户账款总帐"));
    EXPECT_EQ(open<TfrmYfSum>("mmYfSum")->windowTitle(), QStringLiteral("应付供应商账款总帐"));
    EXPECT_EQ(open<TfrmInBank>("mmInBank")->windowTitle(), QStringLiteral("银行存款管理"));
    EXPECT_EQ(open<TfrmOutBank>("mmOutBank")->windowTitle(), QStringLiteral("银行取款管理"));
    auto *transfers = open<TfrmTrunBank>("mmTrunBank");
    ASSERT_TRUE(transfers);
    EXPECT_EQ(transfers->windowTitle(), QStringLiteral("银行转账管理"));
    EXPECT_FALSE(transfers->btnPrint->isVisible());
    EXPECT_FALSE(transfers->btnView->isVisible());
    // The account ids show under their column names.
    const std::pair<QWidget *, QStringList> ids[] = {{open<TfrmInBank>("mmInBank"), {"BankID"}},
                                                     {open<TfrmOutBank>("mmOutBank"), {"BankID"}},
                                                     {transfers, {"BankInID", "BankOutID"}}};
    // Deposits and withdrawals carry one account id and transfers carry two, so the table pairs
    // each page with its own fields. A column has to exist, be visible and have the bare field
    // name as its title.
    for (const auto &[page, fields] : ids)
        for (const QString &field : fields) {
            auto *grid = page->findChild<DBGridEh *>(QStringLiteral("DBGrid"));
            ASSERT_NE(grid, nullptr);
            const int c = grid->columnIndex(field);
            ASSERT_GE(c, 0) << field.toStdString();
            EXPECT_TRUE(grid->columnVisible(c)) << field.toStdString();
            EXPECT_EQ(grid->columns()[std::size_t(c)].Title, field);
        }
}

// Every single-row dialog's amount box takes a number only, however the text arrives: typed,
// pasted or committed by an input method; a number from an input method saves.
TEST_P(MoneyPagesTest, AmountBoxesTakeNumbersOnlyHoweverTheyArrive)
{
    // An input method's commit string reaches the box as its own event, not as key presses, so a
    // filter that watches keys alone would not see it.
    auto commit = [](QLineEdit *box, const QString &text) {
        QInputMethodEvent ime;
        ime.setCommitString(text);
        QCoreApplication::sendEvent(box, &ime);
    };
    // The dialogs are built but not shown. They are held as plain QWidget pointers, so the loop
    // finds the amount box by its object name, and all five classes must keep the name edtMoney.
    std::unique_ptr<QWidget> forms[] = {std::make_unique<TfrmEditInitMoney>(1), std::make_unique<TfrmYsYfMoneyBill>(1),
                                        std::make_unique<TfrmInBankBill>(), std::make_unique<TfrmOutBankBill>(),
                                        std::make_unique<TfrmTrunBankBill>()};
    for (const auto &f : forms) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        auto *box = f->findChild<QLineEdit *>(QStringLiteral("edtMoney"));
        ASSERT_NE(box, nullptr);
        QApplication::clipboard()->setText(QStringLiteral("五百"));
        box->paste();
        commit(box, QStringLiteral("五百"));
        // Many number parsers would take 1e5, but the letter makes the box refuse it. After one
        // paste and two commits the box must still be empty.
        commit(box, QStringLiteral("1e5"));
        EXPECT_TRUE(box->text().isEmpty());
        QApplication::clipboard()->setText(QStringLiteral("12.5"));
        box->paste();
        // The pasted 12.5 leaves the cursor at its end, so the committed 0 is added there and
        // gives 12.50. This shows that valid text is taken by both routes, not just that bad text
        // is refused.
        commit(box, QStringLiteral("0"));
        EXPECT_EQ(box->text(), QStringLiteral("12.50"));
    }
    auto *page = open<TfrmInBank>("mmInBank");
    ASSERT_TRUE(page);
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        f->edtBank->showPopup();
        f->edtBank->hidePopup();
        f->edtBank->setCurrentIndex(0);
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        commit(f->edtMoney, QStringLiteral("500"));
        f->btnSave->click();
    });
    page->btnAdd->click();
    // On failure the recorded messages are printed, which tells a refused save from a wrong
    // amount.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT InMoney FROM InBank"))), db::Money::fromInt(500))
        << dialogs->texts().join('|').toStdString();
}

// An income bill's failures say what the database refused: a save in a warning, then
// "保存失败" as the bill forms say it, an audit as "审核失败。" with its reason; a draft reopened shows its amounts in the
// money mask.
TEST_P(MoneyPagesTest, IncomeBillFailuresSayWhyAndDraftsShowTheMoneyMask)
{
    con().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('水电')"));
    auto *page = open<TfrmSRDJ>("mmSRDJ");
    ASSERT_TRUE(page);
    onNextModal<TfrmSRDJBill>([&](TfrmSRDJBill *f) {
        Closer closer{f};
        f->cbbBank->showPopup();
        f->cbbBank->hidePopup();
        f->cbbBank->setCurrentIndex(0);
        // Grid positions are given as column, then row. Column 1 holds the fee, column 2 the
        // amount, and the first bill line is row 1; the fee is filled into the current line, so
        // the position is set first.
        f->strGrid->setCurrent(1, 1);
        f->FillSpToGrid(QStringLiteral("房租"), {}, f->strGrid, 0);
        f->strGrid->setCells(2, 1, QStringLiteral("1234567890123456"));
        dialogs->clear();
        f->btnSave->click();
        // The whole list is compared, so both the order of the two messages and the absence of a
        // third are checked. The count that follows shows that the refused save left no bill
        // behind.
        EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("提示：第1行的收入金额超出范围。"), QStringLiteral("保存失败")}));
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ")).toInt(), 0);
        f->strGrid->setCells(2, 1, QStringLiteral("12.3456"));
        dialogs->answers = {false};   // audit now? no
        f->btnSave->click();
        // Saved: the fee button puts nothing into the bill's lines.
        Pickers::setFeePicker([](QWidget *) -> std::optional<QString> { return QStringLiteral("水电"); });
        f->strGrid->setCurrent(1, 2);
        f->btnSelectSP->click();
        EXPECT_TRUE(f->strGrid->Cells(1, 2).isEmpty());
        // Marks the bill as audited behind the open dialog, which still treats it as a draft. The
        // audit then fails in the database, and that is how the test gets a reason to look for.
        con().exec(QStringLiteral("UPDATE SRDJ SET IsSH = :t"), {{":t", true}});
        dialogs->clear();
        f->btnSh->click();
        ASSERT_EQ(dialogs->texts().size(), 2) << dialogs->texts().join('|').toStdString();
        EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("审核失败。"))) << dialogs->texts()[0].toStdString();
        // The message must be longer than its fixed beginning, so a reason has to follow it; the
        // wording of the reason is left open.
        EXPECT_GT(dialogs->texts()[0].size(), QStringLiteral("审核失败。").size());
        EXPECT_EQ(dialogs->texts()[1], QStringLiteral("单据（审核）失败！"));
    });
    page->btnAdd->click();
    // The flag is taken back and the page reread, so that the bill is a draft again when it is
    // reopened below.
    con().exec(QStringLiteral("UPDATE SRDJ SET IsSH = :f"), {{":f", false}});
    page->RefreshRecord();
    onNextModal<TfrmSRDJBill>([&](TfrmSRDJBill *f) {
        Closer closer{f};
        // Traces the amount through the database and back: 12.3456 was entered, and the mask 0.00
        // shows it rounded to 12.35.
        EXPECT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("12.35"));
    });
    page->EditRecord();
}

// A deposit's code may be typed over and is stored as typed; "新增(&A)" starts the next bill
// on the account (deposits, withdrawals, advances) or on the code (transfers).
TEST_P(MoneyPagesTest, SingleRowDialogsStartTheNextBillWhereTheUserGoesOn)
{
    auto *page = open<TfrmInBank>("mmInBank");
    ASSERT_TRUE(page);
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        EXPECT_FALSE(f->edtCode->isReadOnly());
        f->edtCode->setFocus();
        f->edtCode->selectAll();
        QTest::keyClicks(f->edtCode, QStringLiteral("IB.MINE-1"));
        saveDeposit(f, QStringLiteral("20"));
        f->btnAdd->click();
        // focusWidget gives the child that would have the focus within its window, so this check
        // does not need the window to be active. That is also why the two dialogs below can be
        // checked without being shown.
        EXPECT_EQ(f->focusWidget(), f->edtBank);
        EXPECT_NE(f->edtCode->text(), QStringLiteral("IB.MINE-1"));
    });
    page->btnAdd->click();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BillCode FROM InBank")).toString(), QStringLiteral("IB.MINE-1"));
    TfrmYsYfMoneyBill advance(1);
    advance.btnAddDraftClick();
    EXPECT_EQ(advance.focusWidget(), advance.edtBank);
    EXPECT_TRUE(advance.edtCode->isReadOnly());
    TfrmTrunBankBill transfer;
    transfer.btnAddDraftClick();
    EXPECT_EQ(transfer.focusWidget(), transfer.edtCode);
}

// A figure beyond the range is called so; rights taken away while the dialog is open refuse
// its save, for a new deposit ("新增") and for an edit ("修改"); nothing is stored.
TEST_P(MoneyPagesTest, DepositDialogRefusesFiguresBeyondTheRangeAndSavesWithoutTheRight)
{
    G.LoginUserCode = QStringLiteral("U9");
    auto *page = open<TfrmInBank>("mmInBank");
    ASSERT_TRUE(page);
    const QString refused = QStringLiteral("您没有此项操作的权限。");
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        // The limit is tight: 100000000000 is refused here, while 99999999999.9999, one
        // ten-thousandth less, is stored further down. The large negative figure gets the same
        // message, so the range has a lower end too.
        for (const char *beyond : {"999999999999999", "100000000000", "-922337203685477.5807"}) {
            dialogs->clear();
            saveDeposit(f, QString::fromLatin1(beyond));
            EXPECT_EQ(dialogs->texts().join('|'), QStringLiteral("存入金额超出范围。")) << beyond;
        }
        // The right goes away after the dialog has opened, so the refusal can come only from a
        // check made at the moment of saving. The amount is now within the range, which leaves the
        // missing right as the one thing to complain about.
        takeRights(con(), QStringLiteral("mmInBank"), {QStringLiteral("btnAdd")});
        dialogs->clear();
        saveDeposit(f, QStringLiteral("99999999999.9999"));
        EXPECT_EQ(dialogs->texts().join('|'), refused);
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM InBank")).toInt(), 0);
        giveBackRights(con());
        // The same dialog saves once the right is back, so a refused save must leave it usable.
        saveDeposit(f, QStringLiteral("99999999999.9999"));
    });
    page->btnAdd->click();
    // The figure has fifteen significant digits, which a double still tells apart, so comparing
    // for equality is sound here.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT InMoney FROM InBank")).toDouble(), 99999999999.9999);
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        // Editing depends on a different right from adding: btnMod here, btnAdd above. The stored
        // amount is read again afterwards to show that the 5 did not get through.
        takeRights(con(), QStringLiteral("mmInBank"), {QStringLiteral("btnMod")});
        dialogs->clear();
        f->edtMoney->setText(QStringLiteral("5"));
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts().join('|'), refused);
        giveBackRights(con());
    });
    page->btnMod->click();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT InMoney FROM InBank")).toDouble(), 99999999999.9999);
}

// Follows one deposit through its life: refused saves, draft, audit in the dialog, then un-audit,
// audit again and deletion on the page.
TEST_P(MoneyPagesTest, DepositAuditedInItsDialogShowsAuditedOnItsPage)
{
    auto *page = open<TfrmInBank>("mmInBank");
    ASSERT_TRUE(page);
    dialogs->clear();
    page->EditRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("当前没有银行存款记录。")));
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        EXPECT_TRUE(f->edtCode->text().startsWith(QStringLiteral("IB.20240315-")));
        f->btnSH->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据未保存，不能执行审核过程。")));
        // The save reports one missing entry at a time, in the order account, handler, amount.
        // Each step fills in just the entry complained of, so changing the order of the checks in
        // the dialog breaks this sequence.
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("存入帐户不能为空。")));
        f->edtBank->showPopup();
        f->edtBank->hidePopup();
        f->edtBank->setCurrentIndex(0);
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("经办人不能为空。")));
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        EXPECT_EQ(f->edtMan->text(), QStringLiteral("李四"));
        // The amount box takes digits, "-" and "." only.
        f->edtMoney->setFocus();
        QTest::keyClicks(f->edtMoney, QStringLiteral("2a5x0"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("250"));
        // A zero amount counts as not entered, although it is a valid number.
        f->edtMoney->setText(QStringLiteral("0"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请输入本次存入金额。")));
        f->edtMoney->setText(QStringLiteral("250"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。")));
        EXPECT_FALSE(f->btnSave->isEnabled());
        // Saved, the amount box takes nothing typed: what it shows is what is audited.
        f->edtMoney->setFocus();
        QTest::keyClicks(f->edtMoney, QStringLiteral("9"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("250"));
        f->btnSH->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功,本单已生效！")));
        EXPECT_TRUE(f->btnAdd->isEnabled());
        // The list behind the dialog shows the stored bill, audited.
        db::DataSet *ds = f->bill().dataSet;
        EXPECT_EQ(ds->RecordCount(), 1);
        EXPECT_TRUE(ds->AsBoolean(QStringLiteral("IsSH")));
        // The picture is for looking at; no check depends on it.
        f->grab().save(QStringLiteral("/tmp/TfrmInBankBill.png"));
    });
    page->btnAdd->click();
    // The audit, not the save, moves the balance: the account had nothing before and now holds the
    // 250 of the bill.
    EXPECT_EQ(balance(con(), bank), m(250));
    db::DataSet *ds = page->DBGrid->dataSet();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_TRUE(ds->AsBoolean(QStringLiteral("IsSH")));
    EXPECT_EQ(ds->AsMoney(QStringLiteral("InMoney")), m(250));
    page->grab().save(QStringLiteral("/tmp/TfrmInBank.png"));

    dialogs->clear();
    page->EditRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。")));
    page->DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("本单据已审核不能删除，请作去审处理后再删除。")));
    // ToolButton1 audits and ToolButton2 takes the audit back. A refused repeat must not post
    // either: had this second audit added another 250, the un-audit below would leave 250 and not
    // zero.
    page->ToolButton1->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("此单据已经处于审核状态，不需执行此操作。")));
    page->ToolButton2->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审核成功。")));
    EXPECT_EQ(balance(con(), bank), db::Money());
    // The balance shows this refusal as well: a second un-audit that posted would bring it to
    // -250, and the audit after it would end at zero, not at 250.
    page->ToolButton2->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("此单据已经处于去审核状态，不需执行此操作。")));
    page->ToolButton1->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功。")));
    EXPECT_EQ(balance(con(), bank), m(250));
    // An audited bill cannot be deleted, so the audit comes off first; the scripted answer then
    // confirms the deletion question.
    page->ToolButton2->click();
    dialogs->answers = {true};
    page->DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("是否真的要删除当前选中的存款信息。")));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM InBank")).toInt(), 0);
}

// A draft's account renamed since it was saved: the list opened and dismissed keeps it, and
// the draft saves with it.
TEST_P(MoneyPagesTest, DraftKeepsItsRenamedAccountThroughTheList)
{
    auto *page = open<TfrmInBank>("mmInBank");
    ASSERT_TRUE(page);
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        saveDeposit(f, QStringLiteral("250"));
    });
    page->btnAdd->click();
    ASSERT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM InBank")).toInt(), 1);
    // Renames the account in the database only, so the draft still carries the name it was saved
    // with. With a single account in the table the statement needs no condition.
    con().exec(QStringLiteral("UPDATE ZlBank SET BankName = '工商银行'"));
    dialogs->clear();
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        const QString stored = f->edtBank->currentText();
        EXPECT_FALSE(stored.isEmpty());
        f->edtBank->showPopup();
        // Escape goes to the list's own view, as it would for a user who opens the list and leaves
        // it without choosing.
        QTest::keyClick(f->edtBank->view(), Qt::Key_Escape);
        f->edtBank->hidePopup();
        EXPECT_EQ(f->edtBank->currentText(), stored);
        f->edtMoney->setText(QStringLiteral("300"));
        f->btnSave->click();
    });
    page->EditRecord();
    EXPECT_FALSE(dialogs->shown(QStringLiteral("存入帐户不能为空。"))) << dialogs->texts().join('|').toStdString();
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT InMoney FROM InBank"))), m(300));
    // The bill must still point to the same account id, whatever name was on display.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BankID FROM InBank")).toInt(), bank);
}

TEST_P(MoneyPagesTest, TransferDialogRefusesOneAccountByIdAndAuditsBothLegs)
{
    const int other = account(con(), QStringLiteral("建行"));
    auto *page = open<TfrmTrunBank>("mmTrunBank");
    ASSERT_TRUE(page);
    onNextModal<TfrmTrunBankBill>([&](TfrmTrunBankBill *f) {
        Closer closer{f};
        auto pick = [](DropDownCombo *box, const QString &text) {
            box->showPopup();
            box->hidePopup();
            // findText gives -1 when the text is not in the list, which selects nothing. The texts
            // below must therefore match the list entries exactly: id, name, then account number.
            box->setCurrentIndex(box->findText(text));
        };
        const QString bankText = QStringLiteral("%1)工行)622-工行").arg(bank), otherText = QStringLiteral("%1)建行)622-建行").arg(other);
        pick(f->edtInBank, otherText);
        // The paying account shown under a stale copy of its name is still the same account.
        f->edtOutBank->clear();
        // The entry has the id of the receiving account but another name, so comparing the texts
        // would let the transfer through; only the ids show that both sides are one account. Added
        // to an emptied list, it becomes the current entry.
        f->edtOutBank->addItem(QStringLiteral("%1)旧名)622").arg(other));
        f->findChild<QToolButton *>(QStringLiteral("edtManButton"))->click();
        f->edtMoney->setText(QStringLiteral("200"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("转入转出帐户不能相同。")));
        pick(f->edtOutBank, bankText);
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。")));
        f->btnSH->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功,本单已生效！")));
        f->grab().save(QStringLiteral("/tmp/TfrmTrunBankBill.png"));
    });
    page->btnAdd->click();
    // Both accounts start at zero, so the 200 leaves one at -200 and the other at 200. The audit
    // lets the paying account go below zero.
    EXPECT_EQ(balance(con(), bank), m(-200));
    EXPECT_EQ(balance(con(), other), m(200));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BankOutName FROM TrunBank")).toString(), QStringLiteral("工行"));
}

TEST_P(MoneyPagesTest, IncomeBillEnteredWithPickerAndEnterKeysIsSavedAndAudited)
{
    auto *page = open<TfrmSRDJ>("mmSRDJ");
    ASSERT_TRUE(page);
    // The answer is for the question asked after a successful save. The balance of 250 below comes
    // from that answer, since the audit button is not clicked.
    dialogs->answers = {true};   // audit now
    onNextModal<TfrmSRDJBill>([&](TfrmSRDJBill *f) {
        Closer closer{f};
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建日常收入单据"));
        EXPECT_EQ(f->edtEmp->text(), QStringLiteral("张三"));
        f->cbbBank->showPopup();
        f->cbbBank->hidePopup();
        f->cbbBank->setCurrentIndex(0);
        f->strGrid->setFocus();
        f->strGrid->setCurrent(1, 1);
        QTest::keyClick(f->strGrid, Qt::Key_Return);   // picker, then the amount
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("房租"));
        EXPECT_EQ(f->strGrid->Col(), 2);
        // If the Return key has left an editor open in the amount cell, it is closed here so that
        // the next steps start their own.
        if (QWidget *editor = QApplication::focusWidget(); editor && editor != f->strGrid)
            QTest::keyClick(editor, Qt::Key_Escape);
        // The amount cell takes digits, "-" and "." only.
        f->strGrid->setCurrent(2, 1);
        f->strGrid->editCurrent();
        QLineEdit *cell = nullptr;
        // The grid's viewport may hold more than one line edit, so the visible one is taken as the
        // cell being edited.
        for (QLineEdit *e : f->strGrid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                cell = e;
        ASSERT_TRUE(cell);
        QTest::keyClicks(cell, "x1y2.5z");
        EXPECT_EQ(cell->text(), QStringLiteral("12.5"));
        QTest::keyClick(cell, Qt::Key_Escape);
        // A pasted text gets past the keys, not past the save.
        f->strGrid->setCells(2, 1, QStringLiteral("1.2.3"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("第1行“收入金额”不是有效的数字，请重新输入。")));
        f->strGrid->setCells(2, 1, QStringLiteral("250"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("250.00"));   // in the money mask
        // The same fee on another line is refused.
        f->strGrid->setCurrent(1, 2);
        f->FillSpToGrid(QStringLiteral("房租"), {}, f->strGrid, 0);
        EXPECT_TRUE(dialogs->shown(QStringLiteral("表格中已存在相同的行信息，请重新选择。")));
        f->btnSave->click();
    });
    page->btnAdd->click();
    EXPECT_EQ(balance(con(), bank), m(250));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ_2")).toInt(), 1);
    // List refusals, un-audit and delete.
    page->RefreshRecord();
    dialogs->clear();
    // ConfirRecord audits and CancelRecord takes the audit back, so the balance returns to zero
    // before the bill is deleted. The deletion must remove the lines in SRDJ_2 along with the
    // bill.
    page->ConfirRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("此单据已经处于审核状态，不需执行此操作。")));
    page->DelRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已审核不能删除，请作去审处理后再删除。")));
    page->CancelRecord();
    EXPECT_EQ(balance(con(), bank), db::Money());
    dialogs->answers = {true};
    page->DelRecord();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ")).toInt(), 0);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ_2")).toInt(), 0);
}

TEST_P(MoneyPagesTest, RecalculationShowsAfterRefreshAndDetailFiltersByAccount)
{
    const int other = account(con(), QStringLiteral("建行"));
    const BillDef def = FeeBills::income();
    // Posts two audited income bills, 70 on one account and 5 on the other, so the right total is
    // known to be 75.
    def.posting(def, con())->audit(saveFee(def, con(), feeBill(bank, {70})));
    def.posting(def, con())->audit(saveFee(def, con(), feeBill(other, {5})));
    // Spoils both balances on purpose. Without a recalculation they would add up to 2.
    con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 1"));
    auto *view = open<TfrmViewBankMoney>("mmBankView");
    ASSERT_TRUE(view);
    view->ToolButton1->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("更新余额成功，请点击本窗口的刷新按钮查看最新帐户状态。")));
    db::DataSet *ds = view->DBGrid->dataSet();
    ds->First();
    EXPECT_EQ(ds->AsMoney(QStringLiteral("BankMoney")), m(1)) << "unchanged until 刷新";
    view->btnRefresh->click();
    db::Money sum;
    // Adds up the rows, so the test does not depend on the order in which accounts are listed.
    // Record numbers start at 0 here.
    for (int r = 0; r < ds->RecordCount(); ++r) {
        ds->setRecNo(r);
        sum += ds->AsMoney(QStringLiteral("BankMoney"));
    }
    EXPECT_EQ(sum, m(75));

    auto *detail = open<TfrmBankDetail>("mmBankDetail");
    ASSERT_TRUE(detail);
    detail->btnRefresh->click();
    // Without a filter both postings are listed; choosing the second account leaves only its 5.
    EXPECT_EQ(detail->DBGrid->dataSet()->RecordCount(), 2);
    detail->cbbBank->showPopup();
    detail->cbbBank->hidePopup();
    detail->cbbBank->setCurrentIndex(detail->cbbBank->findText(QStringLiteral("%1)建行)622-建行").arg(other)));
    detail->btnSearch->click();
    ASSERT_EQ(detail->DBGrid->dataSet()->RecordCount(), 1);
    EXPECT_EQ(detail->DBGrid->dataSet()->AsMoney(QStringLiteral("收支金额")), m(5));
}

TEST_P(MoneyPagesTest, StatementFiltersViewAndPrintWithoutRows)
{
    auto *page = open<TfrmYsGetCount>("mmYSCount");
    ASSERT_TRUE(page);
    page->btnPrint->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有数据可打印。")));
    page->btnView->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有数据可查看。")));
    // The unsettled part of this sale is the bill less the uncollected and the received amount:
    // 1000 - 50 - 300 = 650.
    con().exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney, NotGetMoney, GetedMoney, IsSH) "
                              "VALUES ('SX.1', :d, 'C1', '客户甲', 1000, 50, 300, :t)"),
               {{":d", QDateTime(QDate(2024, 3, 31), QTime(0, 0))}, {":t", true}});
    // This opening amount is received in full, 500 of 500, so it counts as settled. It is also
    // unaudited and is still part of the first count of 2.
    con().exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, dDate, UnitCode, TheUnit, BillMoney, GetedMoney, IsSH, BillType) "
                              "VALUES ('YS.1', :d, 'C2', '客户乙', 500, 500, :f, 1)"),
               {{":d", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {":f", false}});
    page->btnCount->click();
    db::DataSet *ds = page->DBGrid->dataSet();
    EXPECT_EQ(ds->RecordCount(), 2);
    page->btnState->setChecked(true);
    page->cbbState->setCurrentText(QStringLiteral("统计未结算"));
    page->btnCount->click();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->AsString(QStringLiteral("单据编号")), QStringLiteral("SX.1"));
    EXPECT_EQ(ds->AsMoney(QStringLiteral("未结算金额")), m(650));
    EXPECT_EQ(ds->AsString(QStringLiteral("结算状态")), QStringLiteral("未结算"));
    // The partner filter binds a typed quote like any text.
    page->btnState->setChecked(false);
    page->btnUnit->setChecked(true);
    // C2 is the code of the opening row, so a quote lost on the way would find that row and give
    // 1, not 0. The state filter had to be switched off first, because it hides this settled row
    // by itself.
    page->cbbUnit->addItem(QStringLiteral("C2')x)客户"));
    page->cbbUnit->setCurrentIndex(page->cbbUnit->count() - 1);
    page->btnCount->click();
    EXPECT_EQ(ds->RecordCount(), 0);
}

// Without the page's audit right neither the page nor the dialog audits a deposit.
TEST_P(MoneyPagesTest, DepositAuditNeedsThePagesAuditRight)
{
    signInWithout(con(), "mmInBank", "ToolButton1");
    // The page is built directly, after the sign-in without the right, and not through the pages
    // member. It is therefore shown and closed by the test itself.
    TfrmInBank list;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Rights go button by button: losing the audit leaves the un-audit enabled.
    EXPECT_FALSE(list.ToolButton1->isEnabled());
    EXPECT_TRUE(list.ToolButton2->isEnabled());
    onNextModal<TfrmInBankBill>([&](TfrmInBankBill *f) {
        Closer closer{f};
        saveDeposit(f, QStringLiteral("80"));
        // The dialog has its own audit button, so it needs its own refusal. The draft itself is
        // saved, and it stays unaudited with the balance at zero.
        f->btnSH->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("您没有审核该单据的权限。")));
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据（审核）失败！")));
    });
    list.btnAdd->click();
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM InBank"))));
    EXPECT_EQ(balance(con(), bank), db::Money());
    list.close();
}

// A TEST_P body runs only through an instantiation; this one runs every test above on both
// engines.
INSTANTIATE_BOTH_ENGINES(MoneyPagesTest);

} // namespace
