/*
 * Checks the settlement model straight against the database, without bills or postings around it.
 * One group of tests looks up bill kinds by code or text, another posts relative amounts to
 * accounts, partner advances and settled bills, and the rest run the generated list statements.
 * Those statements come back as SQL text with its binds, which the fixture executes and flattens
 * to strings so that whole result tables compare at once. Expected figures depend on the rows each
 * test inserts beforehand through the FinanceRows helpers.
 */
#include "finance/Settlement.h"
#include "tests/common/Fixtures.h"
#include "tests/finance/FinanceRows.h"

#include <functional>

using namespace FinanceRows;
using Settlement::Side;

namespace {

// Each test starts with the partners K1 and K2 and adds its own accounts and bills. When the base
// marks the test as skipped, SetUp returns before it touches the database.
class SettlementModelTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped())
            return;
        partner(con(), QStringLiteral("K1"));
        partner(con(), QStringLiteral("K2"));
    }
    // Runs a model statement and returns one string list per row, in the order of the wanted
    // columns. The statement's own row order is kept, so a comparison with the result also checks
    // the sorting.
    std::vector<QStringList> rows(const Settlement::Statement &st, const QStringList &columns)
    {
        db::Query q(con(), st.sql);
        q.binds(st.binds).exec();
        std::vector<QStringList> out;
        while (q.next()) {
            QStringList r;
            for (const QString &c : columns) {
                const QVariant v = q.value(c);
                // The two code columns are read as text. Any other column goes through Money and
                // is printed with two places, so 50 reads "50.00" whatever numeric type the engine
                // returned.
                const bool code = c == QStringLiteral("单据编号") || c == QStringLiteral("业务单据号");
                r << (code ? v.toString() : db::Money::fromVariant(v).toString(2));
            }
            out.push_back(r);
        }
        return out;
    }
};

TEST_P(SettlementModelTest, KindsTellTablesTextsAndSigns)
{
    // The lower-case "st." is deliberate: a code finds its kind whatever the case of its prefix.
    // The sign is -1 for returns, which count against the partner's balance on their side.
    const struct { Side side; const char *code, *table, *text; int sign; } cases[] = {
        {Side::Sales, "SX.20240301-00001", "SXCH", "销售出货单", +1},
        {Side::Sales, "st.20240301-00001", "SXTH", "销售退货单", -1},
        {Side::Sales, "YS.20240301-00001", "ZlInitMoney", "期初应收款", +1},
        {Side::Purchase, "JH.20240301-00001", "CKJH", "采购入库单", +1},
        {Side::Purchase, "TH.20240301-00001", "CKTH", "采购退货单", -1},
        {Side::Purchase, "YF.20240301-00001", "ZlInitMoney", "期初应付款", +1},
    };
    for (const auto &c : cases) {
        const Settlement::Kind *k = Settlement::kindOfCode(c.side, QString::fromLatin1(c.code));
        ASSERT_NE(k, nullptr) << c.code;
        EXPECT_EQ(k->table, QString::fromLatin1(c.table));
        EXPECT_EQ(k->typeText, QString::fromUtf8(c.text));
        EXPECT_EQ(k->sign, c.sign);
        // This compares pointers, so both lookups must lead to the very same Kind object and not
        // merely to equal ones.
        EXPECT_EQ(Settlement::kindOfText(c.side, QString::fromUtf8(c.text)), k);
    }
    // A kind of the other side is none of this side's.
    EXPECT_EQ(Settlement::kindOfCode(Side::Sales, QStringLiteral("JH.20240301-00001")), nullptr);
    // The text exists on the sales side, yet it must yield null here: lookups stay within the side
    // they are given.
    EXPECT_EQ(Settlement::kindOfText(Side::Purchase, QStringLiteral("销售出货单")), nullptr);
}

TEST_P(SettlementModelTest, PostingsAreRelativeAndRefuseAMissingRow)
{
    const int bank = bankAccount(con(), QStringLiteral("A"));
    Settlement::postAccount(con(), bank, m(100));
    // Raw values count ten-thousandths, so 100 is 1000000 raw, and 1000000 - 300001 leaves 699999,
    // or 69.9999. Taking off another 100 then gives -300001, which is -30.0001.
    Settlement::postAccount(con(), bank, db::Money::fromRaw(-300001));
    EXPECT_EQ(bankOf(con(), bank), db::Money::fromRaw(699999)) << "to the last of four places";
    Settlement::postAccount(con(), bank, m(-100));
    EXPECT_EQ(bankOf(con(), bank), db::Money::fromRaw(-300001)) << "an account may go below zero";

    // One partner carries two independent advances: the sales side moves YsMoney and the purchase
    // side YfMoney. Posting to both for K1 shows that neither leaks into the other.
    Settlement::postAdvance(con(), Side::Sales, QStringLiteral("K1"), m(50));
    Settlement::postAdvance(con(), Side::Purchase, QStringLiteral("K1"), m(-20));
    EXPECT_EQ(advanceOf(con(), QStringLiteral("K1"), "YsMoney"), m(50));
    EXPECT_EQ(advanceOf(con(), QStringLiteral("K1"), "YfMoney"), m(-20));

    settleable(con(), QStringLiteral("SXCH"), QStringLiteral("SX.1"), QStringLiteral("K1"), 100);
    // The false makes this bill a draft. It exists in the table but must be refused like one that
    // is gone.
    settleable(con(), QStringLiteral("SXCH"), QStringLiteral("SX.2"), QStringLiteral("K1"), 100, 0, 0, false);
    // Opening receivables and payables share ZlInitMoney, and the last argument tells them apart:
    // 1 for a receivable, 2 for a payable.
    settleable(con(), QStringLiteral("ZlInitMoney"), QStringLiteral("YS.1"), QStringLiteral("K1"), 80, 0, 0, true, {}, 1);
    const Settlement::Kind &delivery = *Settlement::kindOfText(Side::Sales, QStringLiteral("销售出货单"));
    const Settlement::Kind &opening = *Settlement::kindOfText(Side::Sales, QStringLiteral("期初应收款"));
    const Settlement::Kind &payable = *Settlement::kindOfText(Side::Purchase, QStringLiteral("期初应付款"));
    // The same 60 is posted twice against a due of 100. The result of 120 proves that postings add
    // to the stored figure and are not capped at the due.
    Settlement::postSettled(con(), delivery, QStringLiteral("SX.1"), m(60));
    Settlement::postSettled(con(), delivery, QStringLiteral("SX.1"), m(60));
    Settlement::postSettled(con(), opening, QStringLiteral("YS.1"), m(30));
    EXPECT_EQ(settledOf(con(), QStringLiteral("SXCH"), QStringLiteral("SX.1")), m(120)) << "beyond the due is kept";
    EXPECT_EQ(settledOf(con(), QStringLiteral("ZlInitMoney"), QStringLiteral("YS.1")), m(30));

    // Each refusal names the row and changes nothing.
    const struct { const char *what; std::function<void()> run; const char *text; } refusals[] = {
        {"account gone", [&] { Settlement::postAccount(con(), bank + 99, m(1)); }, "资金帐户%1不存在。"},
        {"partner gone", [&] { Settlement::postAdvance(con(), Side::Sales, QStringLiteral("K9"), m(1)); }, "往来单位K9不存在。"},
        {"draft bill", [&] { Settlement::postSettled(con(), delivery, QStringLiteral("SX.2"), m(1)); }, "销售出货单SX.2不存在或未审核。"},
        {"bill gone", [&] { Settlement::postSettled(con(), delivery, QStringLiteral("SX.9"), m(1)); }, "销售出货单SX.9不存在或未审核。"},
        {"other kind", [&] { Settlement::postSettled(con(), payable, QStringLiteral("YS.1"), m(1)); }, "期初应付款YS.1不存在或未审核。"},
    };
    for (const auto &r : refusals) {
        try {
            r.run();
            ADD_FAILURE() << r.what << " went through";
        } catch (const db::DbError &e) {
            // Only the account text contains %1; for the others the replacement does nothing.
            EXPECT_EQ(e.message(), QString::fromUtf8(r.text).replace(QStringLiteral("%1"), QString::number(bank + 99))) << r.what;
        }
    }
    EXPECT_EQ(settledOf(con(), QStringLiteral("SXCH"), QStringLiteral("SX.2")), m(0));
    EXPECT_EQ(settledOf(con(), QStringLiteral("ZlInitMoney"), QStringLiteral("YS.1")), m(30));

    // A move whose result would leave the money range is refused, the figure kept.
    const db::Money max = db::Money::fromRaw(db::Money::MaxRaw);
    // Each figure is already off zero in the direction of the move: -30.0001 less the maximum, 50
    // plus it and 120 plus it all end outside the range. These raise MoneyRangeError with a text
    // of their own, unlike the missing rows above.
    const struct { const char *what; std::function<void()> run; QString text; } beyond[] = {
        {"balance", [&] { Settlement::postAccount(con(), bank, -max); },
         QStringLiteral("资金帐户%1的余额将超出范围，本次操作未执行。").arg(bank)},
        {"advance", [&] { Settlement::postAdvance(con(), Side::Sales, QStringLiteral("K1"), max); },
         QStringLiteral("往来单位K1的预收款余额将超出范围，本次操作未执行。")},
        {"settled", [&] { Settlement::postSettled(con(), delivery, QStringLiteral("SX.1"), max); },
         QStringLiteral("销售出货单的已结金额将超出范围，本次操作未执行。")},
    };
    for (const auto &r : beyond) {
        try {
            r.run();
            ADD_FAILURE() << r.what << " went through";
        } catch (const db::MoneyRangeError &e) {
            EXPECT_EQ(e.message(), r.text) << r.what;
        }
    }
    EXPECT_EQ(bankOf(con(), bank), db::Money::fromRaw(-300001));
    EXPECT_EQ(advanceOf(con(), QStringLiteral("K1"), "YsMoney"), m(50));
    EXPECT_EQ(settledOf(con(), QStringLiteral("SXCH"), QStringLiteral("SX.1")), m(120));
}

TEST_P(SettlementModelTest, OutstandingBillsOfAPartnerSignedAndOrdered)
{
    const QString sxch = QStringLiteral("SXCH"), sxth = QStringLiteral("SXTH"), init = QStringLiteral("ZlInitMoney");
    const QString k1 = QStringLiteral("K1");
    // The numbers after the partner are amount, discount and settled so far. For SX.b the due is
    // 100 - 10 = 90, and 90 - 20 leaves 70 outstanding.
    settleable(con(), sxch, QStringLiteral("SX.b"), k1, 100, 10, 20, true, QDate(2024, 3, 5));
    settleable(con(), sxch, QStringLiteral("SX.a"), k1, 50, 0, 0, true, QDate(2024, 3, 5));
    settleable(con(), sxch, QStringLiteral("SX.old"), k1, 50, 0, 0, true, QDate(2024, 2, 29));
    // An overpaid bill stays listed with 40 - 45 = -5, while SX.paid, settled to exactly zero,
    // drops out.
    settleable(con(), sxch, QStringLiteral("SX.over"), k1, 40, 0, 45, true, QDate(2024, 3, 31));
    settleable(con(), sxch, QStringLiteral("SX.paid"), k1, 40, 0, 40);
    settleable(con(), sxch, QStringLiteral("SX.draft"), k1, 40, 0, 0, false);
    settleable(con(), sxch, QStringLiteral("SX.other"), QStringLiteral("K2"), 40);
    // Returns are stored with positive figures, and the statement applies the sign: 30 with 5
    // settled is listed as -30, -5 and -25.
    settleable(con(), sxth, QStringLiteral("ST.1"), k1, 30, 0, 5, true, QDate(2024, 3, 2));
    settleable(con(), init, QStringLiteral("YS.1"), k1, 500, 0, 100, true, QDate(2024, 1, 1), 1);
    settleable(con(), init, QStringLiteral("YF.1"), k1, 700, 0, 0, true, QDate(2024, 1, 1), 2);
    // A NULL discount has to count as zero. Otherwise the due of SX.a would become NULL in SQL
    // arithmetic.
    con().exec(QStringLiteral("UPDATE SXCH SET NotGetMoney = NULL WHERE BillCode = 'SX.a'"));

    const QStringList cols{QStringLiteral("单据编号"), QStringLiteral("单据金额"), QStringLiteral("优惠金额"),
                           QStringLiteral("应收应付"), QStringLiteral("已结金额"), QStringLiteral("未结金额")};
    using R = QStringList;
    // Rows come grouped by kind, then by date, then by code. SX.a therefore precedes SX.b of the
    // same day although it was inserted later, and YS.1 comes last in spite of the earliest date.
    EXPECT_EQ(rows(Settlement::outstandingBills(Side::Sales, k1), cols),
              (std::vector<R>{R{"SX.old", "50.00", "0.00", "50.00", "0.00", "50.00"},
                              R{"SX.a", "50.00", "0.00", "50.00", "0.00", "50.00"},
                              R{"SX.b", "100.00", "10.00", "90.00", "20.00", "70.00"},
                              R{"SX.over", "40.00", "0.00", "40.00", "45.00", "-5.00"},
                              R{"ST.1", "-30.00", "0.00", "-30.00", "-5.00", "-25.00"},
                              R{"YS.1", "500.00", "0.00", "500.00", "100.00", "400.00"}}));
    // Both days of a range count; the opening payable belongs to the purchase side.
    EXPECT_EQ(rows(Settlement::outstandingBills(Side::Sales, k1, QDate(2024, 3, 2), QDate(2024, 3, 31)), {cols[0]}),
              (std::vector<R>{R{"SX.a"}, R{"SX.b"}, R{"SX.over"}, R{"ST.1"}}));
    EXPECT_EQ(rows(Settlement::outstandingBills(Side::Purchase, k1), {cols[0]}), (std::vector<R>{R{"YF.1"}}));
    // A partner code that reads like SQL is only a code.
    EXPECT_TRUE(rows(Settlement::outstandingBills(Side::Sales, QStringLiteral("K1' OR '1'='1")), {cols[0]}).empty());
}

TEST_P(SettlementModelTest, BillLinesShowEveryStoredLine)
{
    settleable(con(), QStringLiteral("SXCH"), QStringLiteral("SX.1"), QStringLiteral("K1"), 100, 10, 20);
    settleable(con(), QStringLiteral("SXTH"), QStringLiteral("ST.1"), QStringLiteral("K1"), 30);
    const char *const lines[][3] = {{"SX.1", "销售出货单", "70"}, {"ST.1", "销售退货单", "-30"}, {"SX.gone", "销售出货单", "5"}};
    // The lines get the numbers 2, 4 and 6, so the listing must cope with gaps.
    int sh = 1;
    for (const auto &l : lines)
        con().exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES ('SK.1', :s, :b, :t, :g)"),
                   {{":s", sh++ * 2}, {":b", QString::fromLatin1(l[0])}, {":t", QString::fromUtf8(l[1])}, {":g", QString::fromLatin1(l[2])}});
    using R = QStringList;
    // SX.1 shows 100 - 10 = 90 due and 90 - 20 = 70 open. The line amount is shown as stored, so
    // -30 is not negated again. SX.gone has no bill behind it: its bill figures read zero, but the
    // line and its 5.00 remain visible.
    EXPECT_EQ(rows(Settlement::billLines(Side::Sales, QStringLiteral("SK.1")),
                   {QStringLiteral("业务单据号"), QStringLiteral("单据金额"), QStringLiteral("本单应收"), QStringLiteral("未收金额"),
                    QStringLiteral("本次收款")}),
              (std::vector<R>{R{"SX.1", "100.00", "90.00", "70.00", "70.00"}, R{"ST.1", "-30.00", "-30.00", "-30.00", "-30.00"},
                              R{"SX.gone", "0.00", "0.00", "0.00", "5.00"}}));
}

INSTANTIATE_BOTH_ENGINES(SettlementModelTest);

} // namespace
