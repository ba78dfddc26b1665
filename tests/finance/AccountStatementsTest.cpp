/*
 * Stores sales bills, returns and opening balances dated in March 2024, then checks the per-bill
 * statement and the per-partner ledger that AccountStatements builds over them. The code under
 * test hands back SQL with its binds; the fixture runs it on the test connection and turns the
 * result into maps keyed by lower-case column name. A test therefore inserts its rows first,
 * queries afterwards and compares by position in a fixed order. One test ties both views together:
 * what the statement adds up to for a partner must equal that partner's ledger row.
 */
#include "core/system/Globals.h"
#include "finance/AccountStatements.h"
#include "platform/db/Query.h"
#include "tests/common/Figures.h"
#include "tests/common/Fixtures.h"

namespace {

using AccountStatements::State;
using Settlement::Side;

using Figures::m;

// The queries cover 1 to 31 March 2024. row() takes just a day of that month, so a row meant to
// fall outside the range has to be re-dated by SQL afterwards.
class AccountStatementsTest : public BothEngines {
protected:
    // A bill of the table: amount, discount, settled, audited, day of March 2024.
    void row(const char *table, const char *code, const char *unit, double bill, double discount, double settled,
             bool audited = true, int day = 15, int billType = 0)
    {
        // The BillType column is written for opening balances alone, so the billType argument is
        // ignored for the other tables.
        const bool opening = QLatin1String(table) == QLatin1String("ZlInitMoney");
        db::Binds b{{":c", code}, {":d", QDateTime(QDate(2024, 3, day), QTime(0, 0))}, {":u", unit},
                    {":n", QStringLiteral("名") + unit}, {":b", m(bill).toVariant()}, {":x", m(discount).toVariant()},
                    {":g", m(settled).toVariant()}, {":sh", audited}};
        // Added under the same condition as the column and the placeholder below, so that the
        // statement and its binds keep matching.
        if (opening)
            b.emplace_back(QStringLiteral(":t"), billType);
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, BillMoney, NotGetMoney, GetedMoney, IsSH%2) "
                                  "VALUES (:c, :d, :u, :n, :b, :x, :g, :sh%3)")
                       .arg(QLatin1String(table), opening ? QStringLiteral(", BillType") : QString(),
                            opening ? QStringLiteral(", :t") : QString()),
                   b);
    }
    // Appends the ORDER BY itself, so the SQL handed in must not end in one. Without an order the
    // checks by index would depend on how an engine happens to return its rows.
    std::vector<QVariantMap> rows(const Settlement::Statement &s, const QString &order)
    {
        db::Query q(con(), s.sql + QStringLiteral(" ORDER BY ") + order);
        q.binds(s.binds).exec();
        std::vector<QVariantMap> out;
        while (q.next()) {
            QVariantMap r;
            // money() lowers the name it looks up as well, so the case an engine reports for a
            // column does not matter. Direct lookups have to be written in lower case, as
            // "unitcode" is.
            for (const QString &f : q.fieldNames())
                r.insert(f.toLower(), q.value(f));
            out.push_back(r);
        }
        return out;
    }
    std::vector<QVariantMap> statement(State s, const QString &unit = {})
    {
        return rows(AccountStatements::statement(Side::Sales, QDate(2024, 3, 1), QDate(2024, 3, 31), unit, {}, s),
                    QStringLiteral("单据编号"));
    }
    std::vector<QVariantMap> ledger(State s)
    {
        return rows(AccountStatements::ledger(Side::Sales, QDate(2024, 3, 1), QDate(2024, 3, 31), s), QStringLiteral("UnitCode"));
    }
    static db::Money money(const QVariantMap &r, const char *name) { return db::Money::fromVariant(r.value(QString::fromUtf8(name).toLower())); }
};

TEST_P(AccountStatementsTest, StatementRowsCarryTheSignedAmountsAndTheStoredState)
{
    // Day 31 puts this bill on the last day of the range, which still counts.
    row("SXCH", "SX.1", "C1", 1000, 50, 300, true, 31);
    row("SXTH", "ST.1", "C1", 200, 0, 0);
    row("SXCH", "SX.2", "C1", 1000, 50, 1000);         // over-settled
    row("SXCH", "SX.3", "C1", 400, 0, 0, false);       // draft: not listed
    // Listed although its audited flag is false, unlike the draft SX.3. Day 1 tests the lower end
    // of the range.
    row("ZlInitMoney", "YS.1", "C2", 500, 0, 0, false, 1, 1);
    row("ZlInitMoney", "YS.2", "C2", 90, 0, 0, true, 1, 2);  // payable: other side
    row("SXCH", "SX.4", "C3", 0.3, 0, 0.1 + 0.2);      // four places: settled
    const auto all = statement(State::All);
    ASSERT_EQ(all.size(), 5u);
    struct Expect {
        const char *code, *type;
        double bill, discount, due, settled, open;
        const char *state;
    } expected[] = {
        {"ST.1", "销售退货单", -200, 0, -200, 0, -200, "未结算"},
        {"SX.1", "销售出货单", 1000, 50, 950, 300, 650, "未结算"},
        {"SX.2", "销售出货单", 1000, 50, 950, 1000, -50, "未结算"},
        {"SX.4", "销售出货单", 0.3, 0, 0.3, 0.3, 0, "已结算"},
        {"YS.1", "期初应收", 500, 0, 500, 0, 500, "未结算"},
    };
    // The size check above is an ASSERT, which ends the test on a mismatch and so keeps this index
    // inside both arrays.
    for (size_t i = 0; i < all.size(); ++i) {
        const Expect &e = expected[i];
        const QVariantMap &r = all[i];
        EXPECT_EQ(r.value(QStringLiteral("单据编号")).toString(), QString::fromLatin1(e.code));
        EXPECT_EQ(r.value(QStringLiteral("单据类型")).toString(), QString::fromUtf8(e.type)) << e.code;
        EXPECT_EQ(money(r, "单据金额"), m(e.bill)) << e.code;
        EXPECT_EQ(money(r, "优惠金额"), m(e.discount)) << e.code;
        EXPECT_EQ(money(r, "本单应收"), m(e.due)) << e.code;
        EXPECT_EQ(money(r, "已结算金额"), m(e.settled)) << e.code;
        EXPECT_EQ(money(r, "未结算金额"), m(e.open)) << e.code;
        EXPECT_EQ(r.value(QStringLiteral("结算状态")).toString(), QString::fromUtf8(e.state)) << e.code;
    }
    // The state filters judge a return by its stored amounts, like its state column.
    QStringList settled, open;
    for (const auto &r : statement(State::Settled))
        settled << r.value(QStringLiteral("单据编号")).toString();
    for (const auto &r : statement(State::Unsettled))
        open << r.value(QStringLiteral("单据编号")).toString();
    // SX.2 has 1000 settled against 950 due: its state column reads 未结算, yet the Settled filter
    // lists it. ST.1 would land here too if its signed due of -200 were compared with the 0
    // settled.
    EXPECT_EQ(settled, QStringList({"SX.2", "SX.4"}));
    EXPECT_EQ(open, QStringList({"ST.1", "SX.1", "YS.1"}));
    EXPECT_EQ(statement(State::All, QStringLiteral("C2")).size(), 1u);
    // A quote inside the unit code must neither break the SQL nor let the code match C1.
    EXPECT_EQ(statement(State::All, QStringLiteral("C1'")).size(), 0u);
}

TEST_P(AccountStatementsTest, LedgerSumsPerPartnerAndMatchesTheStatement)
{
    // C1 comes to 1000 - 100 = 900 with 400 settled, C2 to 500 + 300 = 800 with 500 settled.
    row("SXCH", "SX.1", "C1", 1000, 0, 400);
    row("SXTH", "ST.1", "C1", 100, 0, 0);
    // Moved to 29 February below; were it counted, C1 would come to 1899 instead of 900.
    row("SXCH", "SX.0", "C1", 999, 0, 0, true, 1);
    row("SXCH", "SX.2", "C2", 500, 0, 500);
    row("ZlInitMoney", "YS.1", "C2", 300, 0, 0, true, 2, 1);
    // Dated before the range: not counted.
    con().exec(QStringLiteral("UPDATE SXCH SET dDate = :d WHERE BillCode = 'SX.0'"), {{":d", QDateTime(QDate(2024, 2, 29), QTime(0, 0))}});
    const auto all = ledger(State::All);
    ASSERT_EQ(all.size(), 2u);
    struct Expect {
        double bill, discount, pay, geted, open;
    } expected[] = {{900, 0, 900, 400, 500}, {800, 0, 800, 500, 300}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(money(all[i], "BillMoney"), m(expected[i].bill));
        EXPECT_EQ(money(all[i], "NotGetMoney"), m(expected[i].discount));
        EXPECT_EQ(money(all[i], "GetPay"), m(expected[i].pay));
        EXPECT_EQ(money(all[i], "GetedMoney"), m(expected[i].geted));
        EXPECT_EQ(money(all[i], "NoGetMoney"), m(expected[i].open));
    }
    // The state picks bills before they are summed, not whole partners: C2 appears here with its
    // settled 500 and again under Unsettled with the open 300.
    const auto settled = ledger(State::Settled);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(money(settled[0], "BillMoney"), m(500));
    const auto open = ledger(State::Unsettled);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(money(open[1], "BillMoney"), m(300));

    // Under "统计全部" the statement's footers equal the ledger's, per partner too.
    for (const char *unit : {"C1", "C2"}) {
        // Declared inside the loop so that the sums start afresh for each partner.
        db::Money due, geted, rest, lDue, lGeted, lRest;
        for (const auto &r : statement(State::All, QString::fromLatin1(unit))) {
            due += money(r, "本单应收");
            geted += money(r, "已结算金额");
            rest += money(r, "未结算金额");
        }
        for (const auto &r : all)
            if (r.value(QStringLiteral("unitcode")).toString() == QLatin1String(unit)) {
                lDue = money(r, "GetPay");
                lGeted = money(r, "GetedMoney");
                lRest = money(r, "NoGetMoney");
            }
        EXPECT_EQ(due, lDue) << unit;
        EXPECT_EQ(geted, lGeted) << unit;
        EXPECT_EQ(rest, lRest) << unit;
    }
}

// Every figure of the ledger in each state, to the last place: discounts, returns netted, an
// opening balance, an amount stored as NULL, a partner settled to the last ten-thousandth.
TEST_P(AccountStatementsTest, LedgerFiguresInEveryStateToTheLastPlace)
{
    // C1 nets to 250.5 + 0.0003 - 10.0001 = 240.5002, with discounts of 20.25 + 0.0001 - 0.0002 =
    // 20.2499 and 100.125 + 0.0001 - 3.3333 = 96.7918 settled.
    row("SXCH", "SX.1", "C1", 250.5, 20.25, 100.125);
    row("SXCH", "SX.2", "C1", 0.0003, 0.0001, 0.0001);
    row("SXTH", "ST.1", "C1", 10.0001, 0.0002, 3.3333);
    row("SXCH", "SX.3", "C2", 99999999.9999, 0.0001, 99999999.9998);
    row("SXCH", "SX.4", "C3", 70, 0, 70);
    row("SXTH", "ST.2", "C3", 7, 0, 7);
    row("ZlInitMoney", "YS.1", "C3", 12.3456, 0, 0, true, 2, 1);
    row("SXCH", "SX.5", "C4", 40, 5, 35);
    // row() binds a number for every amount, so the NULLs are written afterwards. They must count
    // as zero: one lost in a sum would blank the figures of C3.
    con().exec(QStringLiteral("UPDATE SXCH SET NotGetMoney = NULL, GetedMoney = NULL WHERE BillCode = 'SX.4'"));
    con().exec(QStringLiteral("UPDATE SXTH SET NotGetMoney = NULL WHERE BillCode = 'ST.2'"));
    // One line of text per partner, so a single comparison covers the figures and also the number
    // and order of the partners.
    auto figures = [&](State s) {
        QStringList out;
        for (const auto &r : ledger(s)) {
            QStringList cells{r.value(QStringLiteral("unitcode")).toString(), r.value(QStringLiteral("theunit")).toString()};
            for (const char *f : {"BillMoney", "NotGetMoney", "GetPay", "GetedMoney", "NoGetMoney"})
                cells << money(r, f).toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    const QString c1 = QStringLiteral("C1 名C1 240.5002 20.2499 220.2503 96.7918 123.4585"),
                  c2 = QStringLiteral("C2 名C2 99999999.9999 0.0001 99999999.9998 99999999.9998 0.0000"),
                  c3 = QStringLiteral("C3 名C3 75.3456 0.0000 75.3456 -7.0000 82.3456"),
                  c4 = QStringLiteral("C4 名C4 40.0000 5.0000 35.0000 35.0000 0.0000");
    EXPECT_EQ(figures(State::All), QStringList({c1, c2, c3, c4}).join(QLatin1Char('\n')).toStdString());
    // C3 is split by bill: the settled return gives -7 here, while 70 + 12.3456 = 82.3456 stays
    // under Unsettled. C1 is absent because none of its three bills is settled in full.
    EXPECT_EQ(figures(State::Settled), QStringList({c2, QStringLiteral("C3 名C3 -7.0000 0.0000 -7.0000 -7.0000 0.0000"), c4})
                                           .join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(figures(State::Unsettled), QStringList({c1, QStringLiteral("C3 名C3 82.3456 0.0000 82.3456 0.0000 82.3456")})
                                             .join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_BOTH_ENGINES(AccountStatementsTest);

} // namespace
