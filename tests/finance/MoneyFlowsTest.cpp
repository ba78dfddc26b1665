/*
 * Checks, on both database engines, that account balances follow the audited money bills. Saving a
 * bill leaves BankMoney alone, auditing moves it and un-auditing moves it back; recalculate
 * rebuilds it from the audited flows, and detail lists those flows row by row. The tests compare
 * these three views with each other and provoke failures midway to show that nothing is left half
 * done. BankInitMoney, the opening balance, stays outside BankMoney throughout.
 */
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "finance/FeeBills.h"
#include "finance/MoneyFlows.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/finance/MoneyFixtures.h"

#include <random>

namespace {

using namespace Money;

class MoneyFlowsTest : public MoneyTest {
protected:
    // A new posting object for each call, so no state carries over from one operation to the next.
    std::unique_ptr<BillPosting> posting(const BillDef &d) { return d.posting(d, con()); }
    // Rows of the flow tables, written directly: the flows of bills other issues post.
    void flowRow(const QString &table, const QString &code, const QVariantMap &values)
    {
        // Columns, placeholders and binds grow in the same loop and must stay in step; the map's
        // key order therefore does not matter. Each row is dated 2024-03-15, which the date checks
        // on detail rely on.
        QStringList cols{QStringLiteral("BillCode"), QStringLiteral("dDate")}, params{QStringLiteral(":code"), QStringLiteral(":d")};
        db::Binds b{{":code", code}, {":d", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}};
        int i = 0;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++i) {
            cols << it.key();
            params << QStringLiteral(":v%1").arg(i);
            b.emplace_back(QStringLiteral(":v%1").arg(i), it.value());
        }
        con().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), params.join(',')), b);
    }
};

TEST_P(MoneyFlowsTest, IncomeAndExpenseMoveTheAccountBothWays)
{
    struct Case {
        bool income;
        std::vector<double> lines;
        double afterAudit;
    } cases[] = {
        {true, {200, 50}, 250}, {false, {250}, -250}, {true, {-30}, -30}, {false, {0.1, 0.2}, -0.3},
    };
    for (const Case &c : cases) {
        // The position in the array makes a distinct account name for each case; c has to be a
        // reference for this subtraction to work.
        const int bank = account(con(), QStringLiteral("A%1").arg(&c - cases));
        const BillDef def = c.income ? FeeBills::income() : FeeBills::expense();
        const QString code = saveFee(def, con(), feeBill(bank, c.lines));
        EXPECT_TRUE(code.startsWith(def.prefix));
        EXPECT_EQ(balance(con(), bank), db::Money()) << "a draft moves nothing";
        posting(def)->audit(code);
        EXPECT_EQ(balance(con(), bank), m(c.afterAudit));
        EXPECT_THROW(posting(def)->audit(code), BillRefused) << "audited once only";
        // The refused second audit must not have posted the amount again.
        EXPECT_EQ(balance(con(), bank), m(c.afterAudit));
        posting(def)->unaudit(code);
        EXPECT_EQ(balance(con(), bank), db::Money());
        // Un-auditing leaves a name in SHMan, that of the signed-in user, instead of emptying it.
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT SHMan FROM %1 WHERE BillCode = :c").arg(def.table), {{":c", code}}).toString(),
                  G.LoginUserName);
    }
}

TEST_P(MoneyFlowsTest, FeeBillsRefuseAndKeepTheirLinesExactly)
{
    const int bank = account(con(), QStringLiteral("A"));
    const BillDef def = FeeBills::income();
    // Refusals write nothing.
    struct Refusal {
        BillData bill;
        const char *text;
    } refusals[] = {
        {feeBill(bank, {5, -5}), "本次发生的单据金额为0，请填写。"},
        {feeBill(bank, {}), "表格中的费用项目资料填写不完整。"},
        {feeBill(0, {5}), "请选择收入帐户。"},
    };
    // The three bills fail for different reasons: lines that cancel out (5 - 5 = 0), no lines, and
    // account id 0.
    for (Refusal &r : refusals) {
        // Caught by hand because the wording is checked too; ADD_FAILURE is reached only if the
        // save did not throw.
        try {
            saveFee(def, con(), r.bill);
            ADD_FAILURE() << r.text;
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.text));
        }
    }
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ")).toInt(), 0);

    // The total is the sum of the stored lines; an edit keeps exactly the lines it names.
    BillData b = feeBill(bank, {100, 30, 0.5});
    // A wrong total in the header must be ignored: the stored one is 100 + 30 + 0.5 = 130.5.
    b.header.insert(QStringLiteral("BillMoney"), m(999).toVariant());
    const QString code = saveFee(def, con(), b);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BillMoney FROM SRDJ WHERE BillCode = :c"), {{":c", code}})),
              m(130.5));
    BillData edit = posting(def)->load(code);
    // Drops the line of 30. Saving has to delete its stored row as well, leaving two lines and a
    // total of 100.5.
    edit.lines.erase(edit.lines.begin() + 1);
    posting(def)->save(edit);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ_2 WHERE BillCode = :c"), {{":c", code}}).toInt(), 2);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BillMoney FROM SRDJ WHERE BillCode = :c"), {{":c", code}})),
              m(100.5));
    // A draft's delete takes its lines.
    posting(def)->remove(code);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SRDJ_2 WHERE BillCode = :c"), {{":c", code}}).toInt(), 0);
}

// The account disappears between save and audit. The type of the exception is left open; what
// counts is that the bill is not marked as audited.
TEST_P(MoneyFlowsTest, AuditOfAMissingAccountIsRefusedAndChangesNothing)
{
    const int bank = account(con(), QStringLiteral("A"));
    const BillDef def = FeeBills::expense();
    const QString code = saveFee(def, con(), feeBill(bank, {40}));
    con().exec(QStringLiteral("DELETE FROM ZlBank WHERE iID = :i"), {{":i", bank}});
    EXPECT_ANY_THROW(posting(def)->audit(code));
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM ZCDJ WHERE BillCode = :c"), {{":c", code}})));
}

// Every flow of the table reaches recalculation and detail alike; an account no audited
// flow names gets 0.
TEST_P(MoneyFlowsTest, RecalculationAndDetailFollowEveryFlow)
{
    // The opening 1000 of A must not show up in the balances expected below.
    const int a = account(con(), QStringLiteral("A"), 1000), b = account(con(), QStringLiteral("B")),
              idle = account(con(), QStringLiteral("C"));
    // A stale figure on an account without flows, which shows that recalculation also resets
    // accounts it finds no bill for.
    con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 77 WHERE iID = :i"), {{":i", idle}});
    const QVariant yes = true, no = false;
    flowRow("SRDJ", "SR.1", {{"BankID", a}, {"BillMoney", 100}, {"IsSH", yes}, {"SRRemark", "租金"}});
    // Not audited, so the 900 may appear in neither the balance nor the detail.
    flowRow("SRDJ", "SR.2", {{"BankID", a}, {"BillMoney", 900}, {"IsSH", no}});
    flowRow("ZCDJ", "ZC.1", {{"BankID", a}, {"BillMoney", 30}, {"IsSH", yes}});
    flowRow("SXSK", "SK.1", {{"BankID", a}, {"GetedMoney", 500}, {"IsSH", yes}, {"ISYS", no}});
    // Settled from an advance (ISYS), so no account money moves; FK.2 below is the same case for
    // payments.
    flowRow("SXSK", "SK.2", {{"BankID", a}, {"GetedMoney", 800}, {"IsSH", yes}, {"ISYS", yes}});
    flowRow("InBank", "IB.1", {{"BankID", b}, {"InMoney", 60}, {"IsSH", yes}});
    flowRow("OutBank", "OB.1", {{"BankID", b}, {"OutMoney", 20}, {"IsSH", yes}});
    // One row with two effects, 200 out of A and 200 into B.
    flowRow("TrunBank", "TB.1", {{"BankOutID", a}, {"BankInID", b}, {"TrunMoney", 200}, {"IsSH", yes}});
    // The type gives the direction: 1 is an advance received, +7, and 2 an advance paid, -3.
    flowRow("YSYFMoney", "RS.1", {{"BankID", b}, {"yyMoney", 7}, {"IsSH", yes}, {"BillType", 1}});
    flowRow("YSYFMoney", "RF.1", {{"BankID", b}, {"yyMoney", 3}, {"IsSH", yes}, {"BillType", 2}});
    flowRow("JHFK", "FK.1", {{"BankID", a}, {"GetedMoney", 40}, {"IsSH", yes}, {"ISYF", no}});
    flowRow("JHFK", "FK.2", {{"BankID", a}, {"GetedMoney", 400}, {"IsSH", yes}, {"ISYF", yes}});
    MoneyFlows::recalculate(con());
    // A comes to 330 and B, below, to 244.
    EXPECT_EQ(balance(con(), a), m(100 - 30 + 500 - 200 - 40));
    EXPECT_EQ(balance(con(), b), m(60 - 20 + 200 + 7 - 3));
    EXPECT_EQ(balance(con(), idle), db::Money());
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BankInitMoney FROM ZlBank WHERE iID = :i"), {{":i", a}})),
              m(1000));
    EXPECT_EQ(detailSum(con(), a), balance(con(), a));
    EXPECT_EQ(detailSum(con(), b), balance(con(), b));

    // The transfer shows once on each side; the kinds are the table's texts.
    const MoneyFlows::Statement s = MoneyFlows::detail(QDate(2024, 3, 15), QDate(2024, 3, 15), b);
    // Sorting by code fixes the order of the kinds: IB.1, OB.1, RF.1, RS.1, TB.1.
    db::Query q(con(), s.sql + QStringLiteral(" ORDER BY 单据编号"));
    q.binds(s.binds).exec();
    QStringList kinds;
    while (q.next())
        kinds << q.value(QStringLiteral("收支类型")).toString();
    EXPECT_EQ(kinds, QStringList({QStringLiteral("银行存款"), QStringLiteral("银行取款"), QStringLiteral("预付款项"),
                                  QStringLiteral("预收款项"), QStringLiteral("银行转账转入")}));
    // Outside the dates nothing is listed.
    const MoneyFlows::Statement before = MoneyFlows::detail(QDate(2024, 3, 1), QDate(2024, 3, 14));
    // The range ends on 14 March, one day before the date flowRow gives its rows. No account is
    // passed, so the check is not limited to B.
    db::Query none(con(), before.sql);
    none.binds(before.binds).exec();
    EXPECT_FALSE(none.next());
}

TEST_P(MoneyFlowsTest, FailureAtAFeeBillsSecondLineChangesNothing)
{
    const int bank = account(con(), QStringLiteral("A"));
    const BillDef def = FeeBills::expense();
    const QString kept = saveFee(def, con(), feeBill(bank, {7}));
    // Makes the database refuse a second fee line, so the save fails after it has begun writing.
    refuseWrites(con(), QStringLiteral("no_second_line"), QStringLiteral("INSERT"), QStringLiteral("ZCDJ_2"), QStringLiteral("NEW.SH = 2"));
    EXPECT_THROW(saveFee(def, con(), feeBill(bank, {10, 20, 30})), db::DbError);
    // The failed save must also have ended its transaction, or the next operation would run inside
    // it.
    EXPECT_FALSE(con().inTransaction());
    // An edit of a stored bill that fails keeps its stored lines and total.
    BillData edit = posting(def)->load(kept);
    // Line number 2 runs into the same refusal, this time while a stored bill is being rewritten.
    edit.lines.push_back({{QStringLiteral("SH"), 2}, {QStringLiteral("FeeName"), QStringLiteral("水费")},
                          {QStringLiteral("FeeMoney"), m(3).toVariant()}});
    EXPECT_THROW(posting(def)->save(edit), db::DbError);
    // Only the bill of 7 is left, with its single line: neither the failed new bill nor the failed
    // edit left a trace.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZCDJ")).toInt(), 1);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZCDJ_2")).toInt(), 1);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BillMoney FROM ZCDJ"))), m(7));
}

TEST_P(MoneyFlowsTest, FailureMidRecalculationChangesNothing)
{
    const int a = account(con(), QStringLiteral("A")), b = account(con(), QStringLiteral("B"));
    const BillDef def = FeeBills::income();
    posting(def)->audit(saveFee(def, con(), feeBill(a, {10})));
    posting(def)->audit(saveFee(def, con(), feeBill(b, {20})));
    // A stale 5 on both accounts, different from the correct 10 and 20, so a partial recalculation
    // would be visible.
    con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 5"));
    // Refuses exactly the write that would give B its correct 20; other updates of the table still
    // pass.
    refuseWrites(con(), QStringLiteral("no_second_account"), QStringLiteral("UPDATE"), QStringLiteral("ZlBank"),
                 QStringLiteral("NEW.iID = %1 AND NEW.BankMoney = 20").arg(b));
    EXPECT_THROW(MoneyFlows::recalculate(con()), db::DbError);
    EXPECT_FALSE(con().inTransaction());
    // A must be back at 5 as well, even if its 10 had already been written when B failed.
    EXPECT_EQ(balance(con(), a), m(5));
    EXPECT_EQ(balance(con(), b), m(5));
}

// Random audits and un-audits of fee and bank bills: each balance equals its detail rows (the
// balance shown, BankMoney + BankInitMoney, the opening balance plus them); a recalculation
// changes nothing.
TEST_P(MoneyFlowsTest, BalancesEqualTheirDetailThroughRandomAudits)
{
    const int accounts[] = {account(con(), QStringLiteral("A"), 5), account(con(), QStringLiteral("B"))};
    // The fixed seed repeats the same amounts and the same sequence of audits on each run.
    std::mt19937 rnd(7);
    std::vector<std::pair<BillDef, QString>> bills;
    for (int i = 0; i < 12; ++i) {
        const BillDef def = i % 2 ? FeeBills::income() : FeeBills::expense();
        // Income goes to the first account, expense to the second. Each total is at least 0.3 +
        // 0.1, so it is never the 0 that a fee bill is refused for.
        bills.emplace_back(def, saveFee(def, con(), feeBill(accounts[i % 2 ? 0 : 1], {double(rnd() % 1000) / 100 + 0.3, 0.1})));
    }
    for (int i = 0; i < 9; ++i) {
        // Runs through the kinds 0 to 2 three times, while the direction between the two accounts
        // alternates.
        const auto k = BankBills::Kind(i % 3);
        const int from = accounts[i % 2], to = accounts[1 - i % 2];
        // Amounts lie between -2.005 and 7.985. The half cent keeps them from being 0 and brings a
        // third decimal into the sums.
        bills.emplace_back(BankBills::bill(k), saveBank(con(), k, bankBill(k, from, double(rnd() % 1000) / 100 - 2.005, to)));
    }
    // Starts out false throughout, as the bills are still drafts. It mirrors the stored state, so
    // each step picks the one operation that is allowed.
    std::vector<bool> audited(bills.size());
    for (int step = 0; step < 60; ++step) {
        const size_t i = rnd() % bills.size();
        auto p = posting(bills[i].first);
        audited[i] ? p->unaudit(bills[i].second) : p->audit(bills[i].second);
        audited[i] = !audited[i];
    }
    db::Money before[2];
    for (int k = 0; k < 2; ++k) {
        before[k] = balance(con(), accounts[k]);
        // The running balance, moved bill by bill, must equal the sum worked out afresh from the
        // flows.
        EXPECT_EQ(detailSum(con(), accounts[k]), before[k]);
        // The first account was opened with 5 and the second with 0, hence the different offsets.
        EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BankMoney + BankInitMoney FROM ZlBank WHERE iID = :i"),
                                                      {{":i", accounts[k]}})),
                  detailSum(con(), accounts[k]) + m(k == 0 ? 5 : 0));
    }
    MoneyFlows::recalculate(con());
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(balance(con(), accounts[k]), before[k]);
}

// TEST_P only defines the tests; without this line none of them would run.
INSTANTIATE_BOTH_ENGINES(MoneyFlowsTest);

} // namespace
