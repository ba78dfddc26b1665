/*
 * Races two postings on PostgreSQL and compares the stock left with what running them one after
 * the other would give. Bills are saved and results read through con(), while the jobs work on the
 * connection handed to them. The tests expect together to return 0 where both jobs must succeed
 * and 1 where one must be refused.
 */
#include "core/system/Clock.h"
#include "sales/SalesBills.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/sales/SalesRows.h"
#include "tests/warehouse/StockRows.h"

#include <functional>

namespace {

using namespace Stock;

// Two workstations on PostgreSQL, each on a connection of its own with its transaction open
// while the other posts.
class StockConcurrencyTest : public PgSignedInTest {
protected:
    using Job = Race::Job;
    static Job audit(char kind, const QString &code)
    {
        // Kind and code are captured by value because the job outlives this call; the posting is
        // built inside it so that it uses the racing connection, not con().
        return [kind, code](db::Connection &c) { posting(kind, c)->audit(code); };
    }
};

TEST_F(StockConcurrencyTest, TransferAndDeliveriesOfItsGoodsEndAsSerialAudits)
{
    putStock(con(), 1, "A", 10, 5);
    putStock(con(), 2, "A", 10, 2);
    const BillDef sales = sxchBill();
    // The first pass sells from the receiving warehouse, the second from the issuing one. Two
    // transfers of 4 and one sale of 3 per warehouse give 10 - 4 - 3 - 4 = -1 and 10 + 4 - 3 + 4 =
    // 15, so stock may go below zero here.
    for (int from : {2, 1}) {
        const QString transfer = save('D', con(), bill('D', {{"A", 4, 3, 12}}, 1, 2));
        BillData d = SalesRows::bill(from, {{QStringLiteral("A"), 3, 9}});
        auto delivery = sales.posting(sales, con());
        const QString sold = delivery->save(d);
        EXPECT_EQ(together(audit('D', transfer), [&](db::Connection &c) { sales.posting(sales, c)->audit(sold); }), 0);
    }
    // Whichever came first, every quantity counted once and the issuing cost untouched.
    EXPECT_EQ(stockOf(con(), 1, "A").first, 10 - 4 - 3 - 4);
    EXPECT_EQ(stockOf(con(), 1, "A").second, m(5));
    EXPECT_EQ(stockOf(con(), 2, "A").first, 10 + 4 - 3 + 4);
}

TEST_F(StockConcurrencyTest, OppositeTransfersBothPost)
{
    putStock(con(), 1, "A", 10, 5);
    putStock(con(), 1, "B", 10, 5);
    putStock(con(), 2, "A", 10, 2);
    putStock(con(), 2, "B", 10, 2);
    const QString there = save('D', con(), bill('D', {{"A", 1, 1, 1}, {"B", 2, 1, 2}}, 1, 2));
    // The lines run B, A against A, B above. Postings that locked stock rows in line order could
    // each hold the row the other waits for.
    const QString back = save('D', con(), bill('D', {{"B", 3, 1, 3}, {"A", 4, 1, 4}}, 2, 1));
    EXPECT_EQ(together(audit('D', there), audit('D', back)), 0);
    EXPECT_EQ(stockOf(con(), 1, "A").first, 10 - 1 + 4);
    EXPECT_EQ(stockOf(con(), 1, "B").first, 10 - 2 + 3);
    EXPECT_EQ(stockOf(con(), 2, "A").first, 10 + 1 - 4);
    EXPECT_EQ(stockOf(con(), 2, "B").first, 10 + 2 - 3);
}

TEST_F(StockConcurrencyTest, EachKindAuditedFromTwoWorkstationsPostsOnce)
{
    putStock(con(), 1, "A", 10, 5);
    putStock(con(), 2, "A", 10, 5);
    const struct {
        char kind;
        double warehouse1, warehouse2;
    } kinds[] = {{'R', 12, 10}, {'C', 8, 10}, {'P', 7, 10}, {'D', 8, 12}};
    // One audit of quantity 2 is expected. For P the line is counted 2 against book 5, so the
    // difference of -3 takes 10 to 7 instead of setting the stock to 2.
    for (const auto &k : kinds) {
        const QString code = save(k.kind, con(), bill(k.kind, {{"A", 2, 5, 10}}));
        EXPECT_EQ(together(audit(k.kind, code), audit(k.kind, code)), 1) << k.kind;
        EXPECT_EQ(stockOf(con(), 1, "A").first, k.warehouse1) << k.kind;
        EXPECT_EQ(stockOf(con(), 2, "A").first, k.warehouse2) << k.kind;
        // Brings both warehouses back to 10, which the next kind's expected figures start from.
        posting(k.kind, con())->unaudit(code);
    }
}

TEST_F(StockConcurrencyTest, StocktakingAndAStockOutOfItsRowLoseNeither)
{
    putStock(con(), 1, "A", 10, 5);
    const QString count = save('P', con(), bill('P', {{"A", 8, 10}}));
    const QString out = save('C', con(), bill('C', {{"A", 3, 1, 3}}));
    // The count of 8 against book 10 posts -2 and the stock-out -3, so 5 remain in either order.
    EXPECT_EQ(together(audit('P', count), audit('C', out)), 0);
    EXPECT_EQ(stockOf(con(), 1, "A"), std::make_pair(5.0, m(5)));
}

TEST_F(StockConcurrencyTest, AuditAgainstDeleteOfADraftOneWins)
{
    putStock(con(), 1, "A", 10, 5);
    for (bool auditFirst : {true, false}) {
        const QString code = save('R', con(), bill('R', {{"A", 2, 5, 10}}));
        const Job a = audit('R', code), d = [code](db::Connection &c) { posting('R', c)->remove(code); };
        // The job passed first is the one expected to win: an audited bill can't be deleted, and a
        // deleted one can't be audited.
        EXPECT_EQ(auditFirst ? together(a, d) : together(d, a), 1);
        const int left = con().scalar(QStringLiteral("SELECT COUNT(*) FROM SPRK WHERE BillCode = :c"), {{":c", code}}).toInt();
        EXPECT_EQ(left, auditFirst ? 1 : 0);
        EXPECT_EQ(stockOf(con(), 1, "A").first, auditFirst ? 12 : 10);
        // The audited 2 must be taken back out, or the second pass would not start from 10.
        if (auditFirst)
            posting('R', con())->unaudit(code);
        else
            EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SPRK_2 WHERE BillCode = :c"), {{":c", code}}).toInt(), 0);
    }
}

} // namespace
