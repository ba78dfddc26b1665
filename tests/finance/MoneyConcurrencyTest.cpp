/*
 * Runs audits, edits and recalculations of money bills against each other and checks that the
 * result is one a serial order could give. Drafts are saved first over the fixture's connection;
 * the racing jobs then work on the connection handed to them. together and all return how many
 * jobs failed, so 0 means that both or all went through and 1 that one was refused.
 */
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "finance/BankBills.h"
#include "finance/MoneyFlows.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/finance/MoneyFixtures.h"

namespace {

using namespace Money;
using K = BankBills::Kind;

// Money bills posted from several workstations at once on PostgreSQL.
class MoneyConcurrencyTest : public PgSignedInTest {
protected:
    void SetUp() override
    {
        PgSignedInTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed set-up has
        // to be checked before con() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        a = account(con(), QStringLiteral("A"));
        b = account(con(), QStringLiteral("B"));
    }
    // Builds a job that audits one bill. It captures by value because it runs later, and makes its
    // own BillDef and posting so that nothing is shared with the other job.
    static Race::Job audit(K k, const QString &code)
    {
        return [k, code](db::Connection &c) {
            const BillDef d = BankBills::bill(k);
            d.posting(d, c)->audit(code);
        };
    }
    int a = 0, b = 0;
};

TEST_F(MoneyConcurrencyTest, OneDepositAuditedFromTwoWorkstationsPostsOnce)
{
    const QString code = saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 100));
    // Exactly one audit may win; the balance below would be 200 if both had posted.
    EXPECT_EQ(together(audit(K::Deposit, code), audit(K::Deposit, code)), 1);
    EXPECT_EQ(balance(con(), a), m(100));
}

TEST_F(MoneyConcurrencyTest, TwentyDepositsToOneAccountSumExactly)
{
    std::vector<Race::Job> jobs;
    db::Money want;
    for (int i = 1; i <= 20; ++i) {
        // Amounts run from 1.0001 to 20.0020 and add up to 210.021, so a lost update or a rounded
        // addend shows in the total.
        const db::Money amount = m(i + 0.0001 * i);
        want += amount;
        // The drafts are saved one after another, because saveBank derives the code from the row
        // count and parallel saves could draw the same one.
        jobs.push_back(audit(K::Deposit, saveBank(con(), K::Deposit, bankBill(K::Deposit, a, amount.toDouble()))));
    }
    EXPECT_EQ(all(jobs), 0);
    EXPECT_EQ(balance(con(), a), want);
}

// Each transfer locks its accounts in id order, so crossed transfers wait, never deadlock.
TEST_F(MoneyConcurrencyTest, CrossedTransfersBothPost)
{
    for (int round = 0; round < 3; ++round) {
        const QString ab = saveBank(con(), K::Transfer, bankBill(K::Transfer, a, 30, b));
        const QString ba = saveBank(con(), K::Transfer, bankBill(K::Transfer, b, 50, a));
        EXPECT_EQ(together(audit(K::Transfer, ab), audit(K::Transfer, ba)), 0);
    }
    // Each round moves 30 out of A and 50 in, a gain of 20, so three rounds give 60; B mirrors it.
    EXPECT_EQ(balance(con(), a), m(60));
    EXPECT_EQ(balance(con(), b), m(-60));
}

TEST_F(MoneyConcurrencyTest, RecalculationRacingAnAuditEndsAsASerialOrder)
{
    const Race::Job recalc = [](db::Connection &c) { MoneyFlows::recalculate(c); };
    for (const bool auditFirst : {true, false}) {
        SCOPED_TRACE(auditFirst ? "audit first" : "recalculation first");
        const QString code = saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 40));
        // Read before the stale 999 is written, as this is the true balance: 0 in the first pass
        // and 40 in the second.
        const db::Money before = balance(con(), a);
        con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 999"));   // stale, mended by the recalculation
        const Race::Job post = audit(K::Deposit, code);
        EXPECT_EQ(auditFirst ? together(post, recalc) : together(recalc, post), 0);
        EXPECT_EQ(balance(con(), a), before + m(40));
        // No bill names B, so its 999 must be mended to 0.
        EXPECT_EQ(balance(con(), b), db::Money());
    }
}

TEST_F(MoneyConcurrencyTest, EditSaveRacingAnAuditEndsAsASerialOrder)
{
    for (const bool auditFirst : {true, false}) {
        SCOPED_TRACE(auditFirst ? "audit first" : "edit first");
        // Each pass starts from an empty table. The balance is reset by hand because a plain
        // DELETE does not undo the audit of the previous pass.
        con().exec(QStringLiteral("DELETE FROM InBank"));
        con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 0"));
        const QString code = saveBank(con(), K::Deposit, bankBill(K::Deposit, a, 40));
        const Race::Job edit = [code](db::Connection &c) {
            const BillDef d = BankBills::deposit();
            auto p = d.posting(d, c);
            BillData stored = p->load(code);
            stored.header[QStringLiteral("InMoney")] = m(300).toVariant();
            p->save(stored);
        };
        const Race::Job post = audit(K::Deposit, code);
        // Audited first, the edit is refused; edited first, the audit posts the new amount.
        EXPECT_EQ(auditFirst ? together(post, edit) : together(edit, post), auditFirst ? 1 : 0);
        // Balance and stored amount must agree, 40 with 40 or 300 with 300; a mix would mean the
        // audit posted an amount the bill no longer has.
        EXPECT_EQ(balance(con(), a), m(auditFirst ? 40 : 300));
        EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT InMoney FROM InBank"))), m(auditFirst ? 40 : 300));
    }
}

} // namespace
