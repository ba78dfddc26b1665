/*
 * Drives bank deposits, withdrawals and transfers through save, audit and un-audit, and checks
 * what they do to the balances of two accounts. bankBill builds the data, saveBank stores it as a
 * draft and returns its code, and the posting for that kind then audits or un-audits by that code;
 * money moves at the audit, not at the save. The other half of the tests makes a step fail, by a
 * broken rule, a missing account, a refused write or a balance out of range, and checks that bills
 * and accounts are as they were before.
 */
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "finance/BankBills.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/finance/MoneyFixtures.h"

#include <algorithm>
#include <functional>

namespace {

using namespace Money;
using K = BankBills::Kind;

// Gives a test two fresh accounts with nothing posted to them, so the balances it expects can be
// written as plain totals of its own bills.
class BankBillTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be
        // checked here before the connection is used.
        if (IsSkipped())
            return;
        a = account(con(), QStringLiteral("A"));
        b = account(con(), QStringLiteral("B"));
    }
    // Hands out a new posting on each call, so nothing held by one audit carries over into the
    // next step of a test.
    std::unique_ptr<BillPosting> posting(K k)
    {
        const BillDef d = BankBills::bill(k);
        return d.posting(d, con());
    }
    int rows(K k) { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(BankBills::words(k).table)).toInt(); }
    // Account ids, set in SetUp. The tests pass 0 where a bill should have no account.
    int a = 0, b = 0;
};

TEST_P(BankBillTest, AuditMovesEveryLegAndUnauditTakesItBack)
{
    // The sign follows the kind: a transfer of 200 takes 200 from a and adds it to b, and one of
    // -200 runs the other way. Account b is handed to deposits and withdrawals too and must stay
    // untouched by them.
    struct Case {
        K kind;
        double amount;
        double onA, onB;   // after the audit
    } cases[] = {
        {K::Deposit, 250, 250, 0},   {K::Withdrawal, 250, -250, 0}, {K::Deposit, -50, -50, 0},
        {K::Transfer, 200, -200, 200}, {K::Transfer, -200, 200, -200}, {K::Withdrawal, 0.3333, -0.3333, 0},
    };
    // The cases share both accounts, so the un-audit at the end of one has to bring them back to
    // zero or the next one starts from a wrong balance.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.amount);
        const QString code = saveBank(con(), c.kind, bankBill(c.kind, a, c.amount, b));
        EXPECT_EQ(balance(con(), a), db::Money()) << "a draft moves nothing";
        posting(c.kind)->audit(code);
        EXPECT_EQ(balance(con(), a), m(c.onA));
        EXPECT_EQ(balance(con(), b), m(c.onB));
        // The balance kept on the account and the sum of its detail rows are written separately
        // and must agree after an audit.
        EXPECT_EQ(detailSum(con(), a), m(c.onA));
        EXPECT_EQ(detailSum(con(), b), m(c.onB));
        posting(c.kind)->unaudit(code);
        EXPECT_EQ(balance(con(), a), db::Money());
        EXPECT_EQ(balance(con(), b), db::Money());
    }
}

TEST_P(BankBillTest, DepositAndWithdrawalLeaveSeventyADraftNothing)
{
    posting(K::Deposit)->audit(saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 100)));
    posting(K::Withdrawal)->audit(saveBank(con(), K::Withdrawal, bankBill(K::Withdrawal, a, 30)));
    // Left as a draft: if it counted, the balance would be 100 - 30 - 500 = -430.
    saveBank(con(), K::Withdrawal, bankBill(K::Withdrawal, a, 500));
    EXPECT_EQ(balance(con(), a), m(70));
}

TEST_P(BankBillTest, SaveWritesTheCodeShownWithItsTimesAndCopies)
{
    BillData bill = bankBill(K::Transfer, a, 10, b, QStringLiteral("TB.20240315-00009"));
    bill.header.insert(QStringLiteral("BankOutName"), QStringLiteral("A"));
    EXPECT_EQ(saveBank(con(), K::Transfer, bill), QStringLiteral("TB.20240315-00009"));
    // Needs no WHERE, as this transfer is the one row in the table.
    db::Query q(con(), QStringLiteral("SELECT InputDate, LastDate, OperMan, SHMan, BankOutName, IsSH FROM TrunBank"));
    q.exec();
    ASSERT_TRUE(q.next());
    // Compared for equality with the stored times, which works only while Clock::now() returns the
    // same value here as it did during the save.
    const QDateTime now = Clock::now();
    EXPECT_EQ(db::variantToDateTime(q.value(0)), now);
    EXPECT_EQ(db::variantToDateTime(q.value(1)), now);
    EXPECT_EQ(q.value(2).toString(), G.LoginUserName);
    EXPECT_EQ(q.value(3).toString(), G.LoginUserName);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("A"));
    EXPECT_FALSE(db::variantToBool(q.value(5)));
}

// Each refusal names its reason and changes neither the bills nor the accounts.
TEST_P(BankBillTest, RefusalsChangeNothing)
{
    // One audited deposit of 40 and one draft withdrawal are the state that must still stand after
    // each refusal below.
    const QString audited = saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 40));
    posting(K::Deposit)->audit(audited);
    const QString draft = saveBank(con(), K::Withdrawal, bankBill(K::Withdrawal, a, 5));
    // Takes the bill by value and drops the column altogether, which tests a missing value rather
    // than a zero or blank one.
    auto without = [](BillData d, const char *column) {
        d.header.remove(QLatin1String(column));
        return d;
    };
    // The expected text also pins the order of the checks: a transfer lacking both accounts is
    // refused for the receiving one.
    struct Refusal {
        const char *what;
        std::function<void()> act;
        const char *text;
    } refusals[] = {
        {"blank code", [&] { saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 1, 0, QString())); }, "单据编号不能为空。"},
        {"code taken", [&] { saveBank(con(), K::Deposit, bankBill(K::Deposit, b, 1, 0, audited)); },
         "本单据已经保存，请新增另一张单据。"},
        {"zero deposit", [&] { saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 0)); }, "请输入本次存入金额。"},
        {"zero withdrawal", [&] { saveBank(con(), K::Withdrawal, bankBill(K::Withdrawal, a, 0)); }, "请输入本次取款金额。"},
        {"zero transfer", [&] { saveBank(con(), K::Transfer, bankBill(K::Transfer, a, 0, b)); }, "请输入本次转账金额。"},
        {"no account", [&] { saveBank(con(), K::Deposit, bankBill(K::Deposit, 0, 1)); }, "存入帐户不能为空。"},
        {"no withdrawal account", [&] { saveBank(con(), K::Withdrawal, without(bankBill(K::Withdrawal, a, 1), "BankID")); },
         "取款帐户不能为空。"},
        {"no receiving account", [&] { saveBank(con(), K::Transfer, bankBill(K::Transfer, 0, 1, 0)); }, "转入帐户不能为空。"},
        {"no paying account", [&] { saveBank(con(), K::Transfer, bankBill(K::Transfer, 0, 1, b)); }, "转出帐户不能为空。"},
        {"one account", [&] { saveBank(con(), K::Transfer, bankBill(K::Transfer, a, 1, a)); }, "转入转出帐户不能相同。"},
        {"no handler", [&] { saveBank(con(), K::Deposit, without(bankBill(K::Deposit, a, 1), "InMan")); }, "经办人不能为空。"},
        {"audit twice", [&] { posting(K::Deposit)->audit(audited); }, "此单据已经处于审核状态，不需执行此操作。"},
        {"un-audit a draft", [&] { posting(K::Withdrawal)->unaudit(draft); }, "此单据已经处于去审核状态，不需执行此操作。"},
        {"delete audited", [&] { posting(K::Deposit)->remove(audited); }, "本单据已审核不能删除，请作去审处理后再删除。"},
        {"edit audited",
         [&] {
             // The loaded bill is already audited, so saving it with 99 must fail and leave the
             // stored 40.
             BillData edit = posting(K::Deposit)->load(audited);
             edit.header[QStringLiteral("InMoney")] = m(99).toVariant();
             posting(K::Deposit)->save(edit);
         },
         "单据已被其他用户审核或删除，不能保存，请刷新后重试。"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        try {
            r.act();
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test as well.
            ADD_FAILURE() << "not refused";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.text));
        }
        EXPECT_EQ(rows(K::Deposit), 1);
        EXPECT_EQ(rows(K::Withdrawal), 1);
        EXPECT_EQ(rows(K::Transfer), 0);
        EXPECT_EQ(balance(con(), a), m(40));
        EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT InMoney FROM InBank"))), m(40));
    }
}

TEST_P(BankBillTest, AuditOnAMissingAccountIsRefusedNamingIt)
{
    const QString code = saveBank(con(), K::Transfer, bankBill(K::Transfer, a, 60, b));
    // The account goes after the save, so the draft is valid when stored and the gap is first met
    // by the audit.
    con().exec(QStringLiteral("DELETE FROM ZlBank WHERE iID = :i"), {{":i", b}});
    try {
        posting(K::Transfer)->audit(code);
        ADD_FAILURE() << "audited";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QString::number(b))) << e.message().toStdString();
    }
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM TrunBank"))));
    EXPECT_EQ(balance(con(), a), db::Money());
}

// The second leg fails after the first was written: the bill and both accounts stay as they were.
TEST_P(BankBillTest, FailureAtATransfersSecondLegChangesNothing)
{
    const QString code = saveBank(con(), K::Transfer, bankBill(K::Transfer, a, 80, b));
    // The refusal sits on the higher of the two ids. That is the second leg as long as the audit
    // updates accounts in ascending id order; otherwise the failure would come first and no
    // written leg would have to be taken back.
    refuseWrites(con(), QStringLiteral("no_second_leg"), QStringLiteral("UPDATE"), QStringLiteral("ZlBank"),
                 QStringLiteral("NEW.iID = %1").arg(std::max(a, b)));
    EXPECT_THROW(posting(K::Transfer)->audit(code), db::DbError);
    // An open transaction would show that the failed audit did not roll back, and later statements
    // would run inside it.
    EXPECT_FALSE(con().inTransaction());
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM TrunBank"))));
    EXPECT_EQ(balance(con(), a), db::Money());
    EXPECT_EQ(balance(con(), b), db::Money());
}

// Audits that each pass the check may not together carry a balance past the money range: the
// one that would is refused with the program's message and changes nothing; books already
// holding a figure beyond it are refused too, by an audit and by the recalculation.
TEST_P(BankBillTest, BalancesNeverPassTheMoneyRange)
{
    const double half = 60000000000;   // more than half the range
    // Reads the column as a plain double, because this test stores 5e14 there, a figure the money
    // range does not hold.
    auto stored = [&](int bank) {
        return con().scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = :i"), {{":i", bank}}).toDouble();
    };
    auto refused = [&](const std::function<void()> &act, const QString &words) {
        try {
            act();
            ADD_FAILURE() << "not refused";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(words)) << e.message().toStdString();
        }
        EXPECT_FALSE(con().inTransaction());
    };
    posting(K::Deposit)->audit(saveBank(con(), K::Deposit, bankBill(K::Deposit, a, half)));
    const QString second = saveBank(con(), K::Deposit, bankBill(K::Deposit, a, half));
    // 60000000000 + 60000000000 would make 120000000000, past the range, though either deposit
    // alone fits.
    refused([&] { posting(K::Deposit)->audit(second); }, QStringLiteral("资金帐户%1的余额将超出范围").arg(a));
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM InBank WHERE BillCode = :c"), {{":c", second}})));
    EXPECT_EQ(stored(a), half);
    // Here the receiving account overflows, so the paying account b must not keep its half of the
    // transfer either.
    const QString out = saveBank(con(), K::Transfer, bankBill(K::Transfer, b, half, a));
    refused([&] { posting(K::Transfer)->audit(out); }, QStringLiteral("资金帐户%1的余额将超出范围").arg(a));
    EXPECT_EQ(stored(a), half);
    EXPECT_EQ(stored(b), 0);

    // Audited bills whose sum leaves the range: the recalculation writes no bound over it.
    con().exec(QStringLiteral("UPDATE InBank SET IsSH = :t WHERE BillCode = :c"), {{":t", true}, {":c", second}});
    refused([&] { MoneyFlows::recalculate(con()); }, QStringLiteral("资金帐户%1的收支合计超出范围").arg(a));
    EXPECT_EQ(stored(a), half);

    // A balance stored beyond the range (a damaged book) is reported, not read as a bound.
    con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 500000000000000 WHERE iID = :i"), {{":i", b}});
    const QString small = saveBank(con(), K::Deposit, bankBill(K::Deposit, b, 1));
    refused([&] { posting(K::Deposit)->audit(small); }, QStringLiteral("超出范围"));
    EXPECT_EQ(stored(b), 5e14);
}

INSTANTIATE_BOTH_ENGINES(BankBillTest);

} // namespace
