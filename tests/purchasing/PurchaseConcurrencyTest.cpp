/*
 * Audits two purchase receipts at the same time on separate PostgreSQL connections and checks that
 * stock, average cost and order progress come out as they would one after the other. The receipts
 * are saved first over the fixture's connection, auditTogether posts them at once, and the result
 * is read back over the fixture's connection.
 */
#include "core/system/Clock.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/purchasing/PurchasePosting.h"


namespace {

using namespace Purchase;

// Two workstations on PostgreSQL, each on a connection of its own with its transaction open
// while the other posts.
class PurchaseConcurrencyTest : public PgSignedInTest {
protected:
    // Audits the two receipts at once, as two workstations. Returns how many were refused.
    int auditTogether(const QString &first, const QString &second)
    {
        // The outer lambda fixes the receipt code by value; the inner one gets the connection to
        // post on, so the two audits do not share one.
        auto audit = [](const QString &code) {
            return [code](db::Connection &c) { posting(PurchaseBills::receipt(), c)->audit(code); };
        };
        return together(audit(first), audit(second));
    }
};

TEST_F(PurchaseConcurrencyTest, TwoReceiptsOfOneGoodsPostLikeSerialAudits)
{
    putStock(con(), 1, "A", 10, 5);
    const QString order = auditedOrder(con(), {{"A", 10}});
    // A line gives code, quantity, amount and price: 5 x 8 = 40.
    const QString r1 = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}}, order));
    const QString r2 = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}}, order));
    EXPECT_EQ(auditTogether(r1, r2), 0);
    // Serially, in either order: 10 @ 5, then 15 @ 6, then 20 @ 6.5.
    const auto [qty, cost] = stockOf(con(), 1, "A");
    EXPECT_DOUBLE_EQ(qty, 20);
    EXPECT_EQ(cost, m(6.5));
    // Both receipts of 5 must count towards the order of 10; a lost update would leave 5.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BillDHQty FROM CKJHD"))), m(10));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT DHState FROM CKJHD")).toString(), QStringLiteral("全部到货"));
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SpDHQty FROM CKJHD_2"))), m(10));
}

TEST_F(PurchaseConcurrencyTest, FirstReceiptsOfNewGoodsMakeOneStockRow)
{
    const QString r1 = save(PurchaseBills::receipt(), con(), bill({{"N", 4, 10, 2.5}, {"M", 1, 1, 1}}));
    // The goods are listed in the opposite order, so audits that took their stock rows in line
    // order could block each other.
    const QString r2 = save(PurchaseBills::receipt(), con(), bill({{"M", 1, 3, 3}, {"N", 4, 10, 2.5}}));
    EXPECT_EQ(auditTogether(r1, r2), 0);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE SpCode = 'N'")).toInt(), 1);
    const auto [qty, cost] = stockOf(con(), 1, "N");
    EXPECT_DOUBLE_EQ(qty, 8);
    EXPECT_EQ(cost, m(2.5));
    EXPECT_DOUBLE_EQ(stockOf(con(), 1, "M").first, 2);
}

TEST_F(PurchaseConcurrencyTest, OneReceiptAuditedFromBothPostsOnce)
{
    putStock(con(), 1, "A", 10, 5);
    const QString r = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}}));
    // One of the two audits is refused, so the 5 are added once: (50 + 40) / 15 = 6.
    EXPECT_EQ(auditTogether(r, r), 1);
    const auto [qty, cost] = stockOf(con(), 1, "A");
    EXPECT_DOUBLE_EQ(qty, 15);
    EXPECT_EQ(cost, m(6));
}

} // namespace
