/*
 * Runs the sales postings against a database and then reads the tables directly to see what a
 * save, an audit or an un-audit changed. Bills come from the SalesRows builders and go through
 * save, which returns the bill code, then audit, which moves stock and the delivered quantities of
 * a linked order, then unaudit, which takes both back. SalesPostingTest runs on both engines over
 * the fixture's connection. SalesConcurrencyTest releases competing jobs on separate server
 * connections and accepts any result that one job after the other could have produced. Rows must
 * exist before a bill names them, and a bill must be saved before it is audited.
 */
#include "core/bill/BillTypes.h"
#include "core/bill/OrderFulfilment.h"
#include "core/system/Clock.h"
#include "sales/SXCHPosting.h"
#include "sales/SalesBills.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/sales/SalesRows.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace SalesRows;

namespace {

// Starts each test with one warehouse, goods A, B and C, customer K1 and no stock set up. The
// three postings share con() with the checking queries, so a check sees what the posting has just
// done.
class SalesPostingTest : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be tested
        // here before the connection is used.
        if (IsSkipped())
            return;
        ck = warehouse(con(), QStringLiteral("总仓"));
        for (const char *g : {"A", "B", "C"})
            goods(con(), QString::fromLatin1(g), 10);
        customer(con(), QStringLiteral("K1"));
        deliveries = std::make_unique<SXCHPosting>(sxchBill(), con());
        returnPosting = std::make_unique<SXTHPosting>(sxthBill(), con());
        orderPosting = std::make_unique<SXCHDPosting>(sxchdBill(), con());
    }
    void TearDown() override
    {
        // The postings were built on con(), so they are released before the base fixture takes
        // down what it owns.
        deliveries.reset();
        returnPosting.reset();
        orderPosting.reset();
        SignedInTest::TearDown();
    }
    // Saves a delivery for K1, audits it unless told otherwise, and returns its code for a later
    // unaudit. A non-empty order code links the delivery to that order, which is what makes the
    // audit count towards it.
    QString deliver(const std::vector<Line> &lines, const QString &order = {}, bool audit = true)
    {
        BillData b = bill(ck, lines, QStringLiteral("K1"), order);
        const QString code = deliveries->save(b);
        if (audit)
            deliveries->audit(code);
        return code;
    }
    // Saves and audits an order for the default customer K1. Its lines are numbered from 1 in the
    // sequence given, and delivered() looks them up by that number.
    QString order(const std::vector<Line> &lines)
    {
        BillData b = bill(ck, lines);
        const QString code = orderPosting->save(b);
        orderPosting->audit(code);
        return code;
    }
    // The column name is pasted into the SQL because an identifier cannot be bound; pass literals
    // here. The bill code is a bound value.
    QVariant orderValue(const QString &code, const char *column)
    {
        return con().scalar(QStringLiteral("SELECT %1 FROM SXCHD WHERE BillCode = :c").arg(QLatin1String(column)),
                            {{":c", code}});
    }
    // Delivered quantity of one order line, where sh counts from 1. A missing line or a NULL also
    // reads as 0, so a 0 does not prove that the line exists.
    double delivered(const QString &order, int sh)
    {
        return con().scalar(QStringLiteral("SELECT SpDHQty FROM SXCHD_2 WHERE BillCode = :c AND SH = :s"),
                            {{":c", order}, {":s", sh}}).toDouble();
    }

    // ID of the test warehouse, generated by the database; it goes into CKid of the bills and
    // StockID of the stock rows.
    int ck = 0;
    std::unique_ptr<SXCHPosting> deliveries;
    std::unique_ptr<SXTHPosting> returnPosting;
    std::unique_ptr<SXCHDPosting> orderPosting;
};

// Stock before, delivered lines, stock after the audit; the un-audit restores it exactly.
TEST_P(SalesPostingTest, DeliveryLowersStockAndUnauditRestoresIt)
{
    // Stock may go below zero: 2 on hand less 3 delivered gives -1, and a missing row counts as 0,
    // giving -3. Two lines of the same goods add up: 10 - (1 + 2.25) = 6.75.
    const struct {
        const char *name;
        double before;   // NaN: no stock row
        std::vector<Line> lines;
        double after;
    } cases[] = {
        {"below stock", 2, {{"A", 3, 5}}, -1},
        {"no stock row", NAN, {{"A", 3, 5}}, -3},
        {"fractional", 10, {{"A", 2.5, 5}}, 7.5},
        {"one goods on two lines", 10, {{"A", 1, 5}, {"A", 2.25, 5}}, 6.75},
    };
    for (const auto &c : cases) {
        // setStock inserts and never updates, so the row of the previous case has to go first.
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        if (!std::isnan(c.before))
            setStock(con(), ck, QStringLiteral("A"), c.before, 4.5);
        const QString code = deliver(c.lines);
        EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), c.after) << c.name;
        deliveries->unaudit(code);
        // In the case without a stock row the expected value is 0, not NaN: the row made along the
        // way stays after the un-audit. stock() would return NaN if it were gone, and NaN compares
        // equal to nothing.
        EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), std::isnan(c.before) ? 0 : c.before) << c.name;
        // A delivery moves quantities only: the unit cost stays.
        const db::Money cost = db::Money::fromVariant(
            con().scalar(QStringLiteral("SELECT SpMoney FROM StockInfo WHERE SpCode = 'A'")));
        // The cost stays at the 4.5 set above although the lines are priced 5; a row that did not
        // exist before has cost 0.
        EXPECT_EQ(cost, db::Money::fromDouble(std::isnan(c.before) ? 0 : 4.5)) << c.name;
    }
}

// Covers what saving alone does, since nothing is audited in this test: the derived header values,
// the last prices, and the rollback of a save that fails.
TEST_P(SalesPostingTest, SavedDeliveryOwesItsNetAmountAndRecordsLastPrices)
{
    BillData b = bill(ck, {{"A", 2, 7.5}});
    b.header["NotGetMoney"] = db::Money::fromInt(1).toVariant();
    // The blanks around the number must not be stored. The test leaves IsFp unset, yet it reads
    // back true once a number is given.
    b.header["FpCode"] = QStringLiteral(" FP-1 ");
    const QString code = deliveries->save(b);
    // The date part matches the dDate that bill() puts in the header, and the counter starts at
    // 00001 in an empty table.
    EXPECT_EQ(code, QStringLiteral("SX.20240315-00001"));
    BillData stored = deliveries->load(code);
    EXPECT_EQ(db::Money::fromVariant(stored.header.value("GetedMoney")), db::Money());
    EXPECT_TRUE(db::variantToBool(stored.header.value("IsFp")));
    EXPECT_EQ(stored.header.value("FpCode").toString(), QStringLiteral("FP-1"));
    // No stock was set up, so this price can be read just because the save itself made the
    // StockInfo row for A.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SpLastSXPrice FROM StockInfo WHERE SpCode = 'A'"))),
              db::Money::fromDouble(7.5));
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT LastSXPrice FROM LastPrice WHERE CusCode = 'K1'"))),
              db::Money::fromDouble(7.5));

    // A save that fails on its lines leaves nothing, its last prices included.
    BillData bad = bill(ck, {{"B", 1, 3}, {"C", 1, 4}});
    // The unknown column sits on the second line on purpose: a save that wrote row by row without
    // a transaction would leave the header, line B and its last price behind.
    bad.lines[1].insert(QStringLiteral("NoSuchColumn"), 1);
    EXPECT_THROW(deliveries->save(bad), db::DbError);
    // The one header and one line counted here belong to the first, successful delivery.
    EXPECT_EQ(rows(con(), QStringLiteral("SXCH")), 1);
    EXPECT_EQ(rows(con(), QStringLiteral("SXCH_2")), 1);
    EXPECT_EQ(rows(con(), QStringLiteral("LastPrice"), QStringLiteral("SpCode IN ('B', 'C')")), 0);
    EXPECT_EQ(rows(con(), QStringLiteral("StockInfo"), QStringLiteral("SpCode IN ('B', 'C')")), 0);

    // Returns record none.
    BillData r = bill(ck, {{"B", 1, 9}});
    // The return is priced 9 and names goods B, which has no LastPrice row yet, so any price
    // recorded by the return would show up as a new row.
    returnPosting->save(r);
    EXPECT_EQ(rows(con(), QStringLiteral("LastPrice"), QStringLiteral("SpCode = 'B'")), 0);
}

// Takes an order of 10 through none, part and all delivered and back again: 0, then 4, then 4 + 6
// = 10, then 4, then 0. The state text has to follow the quantity in both directions.
TEST_P(SalesPostingTest, DeliveriesFulfilTheOrderStepByStep)
{
    const QString o = order({{"A", 10, 5}});
    EXPECT_EQ(orderValue(o, "DHState").toString(), QStringLiteral("未到货"));
    // The order stores its full amount here, 10 x 5 = 50, whereas a freshly saved delivery stores
    // 0 in the same column.
    EXPECT_EQ(db::Money::fromVariant(orderValue(o, "GetedMoney")), db::Money::fromInt(50));
    const QString first = deliver({{"A", 4, 5}}, o);
    EXPECT_EQ(orderValue(o, "DHState").toString(), QStringLiteral("部份到货"));
    EXPECT_DOUBLE_EQ(delivered(o, 1), 4);
    const QString second = deliver({{"A", 6, 5}}, o);
    EXPECT_EQ(orderValue(o, "DHState").toString(), QStringLiteral("全部到货"));
    EXPECT_DOUBLE_EQ(orderValue(o, "BillDHQty").toDouble(), 10);
    // Fully delivered orders are no longer offered to deliveries.
    EXPECT_FALSE(dm->ShowDBill(QStringLiteral("K1"), 2));

    // Undoing the second delivery takes back its own 6 and leaves the 4 of the first, so the order
    // returns to partly delivered rather than to undelivered.
    deliveries->unaudit(second);
    EXPECT_EQ(orderValue(o, "DHState").toString(), QStringLiteral("部份到货"));
    EXPECT_DOUBLE_EQ(orderValue(o, "BillDHQty").toDouble(), 4);
    deliveries->unaudit(first);
    EXPECT_EQ(orderValue(o, "DHState").toString(), QStringLiteral("未到货"));
    EXPECT_DOUBLE_EQ(delivered(o, 1), 0);
    EXPECT_TRUE(dm->ShowDBill(QStringLiteral("K1"), 2));
}

TEST_P(SalesPostingTest, OnlyTheFirstMatchingOrderLineIsFulfilled)
{
    const QString o = order({{"A", 3, 5}, {"B", 2, 5}, {"A", 4, 5}});
    // C is not on the order: stock moves, the order does not.
    deliver({{"A", 2, 5}, {"C", 1, 5}}, o);
    // The order total is 2 and not 3, because the one unit of C matches no order line.
    EXPECT_DOUBLE_EQ(delivered(o, 1), 2);
    EXPECT_DOUBLE_EQ(delivered(o, 3), 0);
    EXPECT_DOUBLE_EQ(orderValue(o, "BillDHQty").toDouble(), 2);
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("C")), -1);

    // A delivery that shares no goods with its order leaves the order's total and state as they
    // were.
    const QString other = order({{"A", 5, 5}});
    deliver({{"C", 1, 5}}, other);
    EXPECT_DOUBLE_EQ(orderValue(other, "BillDHQty").toDouble(), 0);
    EXPECT_EQ(orderValue(other, "DHState").toString(), QStringLiteral("未到货"));
}

// An order can be un-audited again only after its delivered quantity is back to nothing, so the
// delivery has to be undone first.
TEST_P(SalesPostingTest, OrderUnauditRefusedWhileAnythingIsDelivered)
{
    const QString o = order({{"A", 10, 5}});
    const QString d = deliver({{"A", 4, 5}}, o);
    // A try block instead of EXPECT_THROW, because the exact text shown to the user is part of
    // what is checked.
    try {
        orderPosting->unaudit(o);
        FAIL() << "un-audited an order with deliveries";
    } catch (const BillRefused &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该订货单据已经入库生效，不能去审。"));
    }
    // The refusal must leave the order audited.
    EXPECT_TRUE(db::variantToBool(orderValue(o, "IsSH")));
    deliveries->unaudit(d);
    orderPosting->unaudit(o);
    EXPECT_FALSE(db::variantToBool(orderValue(o, "IsSH")));
    // SHMan is still filled after the un-audit: the flag is cleared, the operator's name is not.
    EXPECT_EQ(orderValue(o, "SHMan").toString(), QStringLiteral("操作员甲"));
    // An order posts no stock.
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), 0);
}

TEST_P(SalesPostingTest, EditingAnOrderKeepsWhatWasDelivered)
{
    BillData b = bill(ck, {{"A", 10, 5}, {"B", 2, 5}});
    const QString o = orderPosting->save(b);
    // Writes a delivered quantity straight into the line, so that the order can still be edited as
    // a draft. This is the one order in the table, so SH alone picks the line.
    con().exec(QStringLiteral("UPDATE SXCHD_2 SET SpDHQty = 1.5 WHERE SH = 1"));
    b.lines[0]["SpQty"] = 12.0;
    // Saves the same BillData again, which edits the stored order. The ordered quantity changes
    // from 10 to 12 while the 1.5 delivered, which b does not carry, has to survive the rewriting
    // of the lines.
    orderPosting->save(b);
    EXPECT_DOUBLE_EQ(delivered(o, 1), 1.5);
    EXPECT_DOUBLE_EQ(con().scalar(QStringLiteral("SELECT SpQty FROM SXCHD_2 WHERE SH = 1")).toDouble(), 12);
}

TEST_P(SalesPostingTest, ReturnRaisesStockAndReceiptsBlockUnaudits)
{
    BillData rb = bill(ck, {{"A", 2.5, 4}});
    const QString r = returnPosting->save(rb);
    returnPosting->audit(r);
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), 2.5);
    // The return is priced 4, but that price must not become the unit cost, which stays 0 in the
    // new stock row.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SpMoney FROM StockInfo"))), db::Money());
    const QString d = deliver({{"A", 1, 5}});

    // A draft receipt line naming either bill blocks its un-audit.
    int sh = 0;
    for (const QString &code : {r, d})
        con().exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode) VALUES ('SK.1', :s, :c)"),
                   {{":s", ++sh}, {":c", code}});
    // Both postings are driven through their common base, so one loop body checks that they refuse
    // with the same message.
    for (BillPosting *p : {static_cast<BillPosting *>(returnPosting.get()), static_cast<BillPosting *>(deliveries.get())}) {
        try {
            p->unaudit(p == static_cast<BillPosting *>(returnPosting.get()) ? r : d);
            // Records the failure without leaving the test, so that the second posting is still
            // tried.
            ADD_FAILURE() << "un-audited a settled bill";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QStringLiteral("单据去审失败，已有收款记录，不能去审。"));
        }
    }
    // 2.5 returned less 1 delivered. Had either refused un-audit moved stock, this would be -1 or
    // 2.5.
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), 1.5);
}

TEST_P(SalesPostingTest, FailureInsideTheAuditLeavesBillStockAndOrder)
{
    // Lets the normal audit work run to its end and only then throws, so the stock and order
    // changes have already been made and must be rolled back.
    struct Failing : SXCHPosting {
        using SXCHPosting::SXCHPosting;
        void onAudit(const BillData &stored) override
        {
            SXCHPosting::onAudit(stored);
            throw db::DbError(QStringLiteral("磁盘已满"));
        }
    } failing(sxchBill(), con());
    const QString o = order({{"A", 10, 5}});
    setStock(con(), ck, QStringLiteral("A"), 5);
    BillData b = bill(ck, {{"A", 3, 5}}, QStringLiteral("K1"), o);
    const QString code = failing.save(b);
    // The error has to reach the caller as it was thrown.
    EXPECT_THROW(failing.audit(code), db::DbError);
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SXCH"))));
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), 5);
    EXPECT_DOUBLE_EQ(orderValue(o, "BillDHQty").toDouble(), 0);
    // A transaction left open would swallow whatever is next done on this connection.
    EXPECT_FALSE(con().inTransaction());
}

// Two workstations pick up one order before either saves: both bills carry the order's whole
// discount, and the save decides, the order row held, that only the first keeps it; the later
// is stored with 0. A discount a bill gives of its own stays. Sales and purchase orders alike,
// the two saves at once on a server.
TEST_P(SalesPostingTest, TwoBillsPickingUpOneOrderTakeItsDiscountOnce)
{
    const std::pair<const char *, const char *> kinds[] = {{"SXCHD", "SXCH"}, {"CKJHD", "CKJH"}};
    for (const auto &[orderTable, billTable] : kinds) {
        SCOPED_TRACE(billTable);
        // The table name finds the bill type, and its posting member builds the matching posting
        // on a given connection, so one test body serves sales and purchases.
        const BillDef od = BillTypes::find(QLatin1String(orderTable)), bd = BillTypes::find(QLatin1String(billTable));
        ASSERT_TRUE(od.posting && bd.posting);
        // bill() files the handler under SXMan; this moves it to the column the bill type uses.
        // Taking before inserting also works where that column is SXMan itself. The bill comes in
        // by value, so the caller's copy is untouched.
        auto ofType = [](BillData b, const BillDef &d, double discount) {
            const QVariant man = b.header.take(QStringLiteral("SXMan"));
            b.header.insert(d.handlerColumn, man);
            b.header.insert(QStringLiteral("NotGetMoney"), db::Money::fromDouble(discount).toVariant());
            return b;
        };
        BillData o = ofType(bill(ck, {{QStringLiteral("A"), 5, 10}}), od, 8);
        const QString order = od.posting(od, con())->save(o);
        od.posting(od, con())->audit(order);
        // Each bill takes 2 of the 5 ordered but carries the full discount of 8, as if both had
        // been filled in before either was saved.
        const BillData picked = ofType(bill(ck, {{QStringLiteral("A"), 2, 10}}, QStringLiteral("K1"), order), bd, 8);
        QStringList taken;
        std::mutex m;
        auto save = [&](db::Connection &c) {
            // Each save works on its own copy, since save writes the decided discount back into
            // the bill and the two may run on different threads. The mutex guards the shared list
            // alone, not the save.
            BillData b = picked;
            bd.posting(bd, c)->save(b);
            std::lock_guard<std::mutex> hold(m);
            taken << db::Money::fromVariant(b.header.value(QStringLiteral("NotGetMoney"))).toString();
        };
        // On SQLite the saves run one after the other on two connections, which still shows that
        // the second bill, filled in earlier, loses the discount.
        if (con().isSQLite()) {
            db::Connection other;
            other.open(con().params());
            save(con());
            save(other);
        } else {
            EXPECT_EQ(Race::together(con().params(), save, save), 0);
        }
        // Either save may win on a server, so the results are sorted before they are compared.
        taken.sort();
        EXPECT_EQ(taken, QStringList({QStringLiteral("0.0000"), QStringLiteral("8.0000")}));
        auto discounts = [&] {
            return db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SUM(NotGetMoney) FROM %1 WHERE DBillCode = :o")
                                                           .arg(QLatin1String(billTable)),
                                                       {{":o", order}}));
        };
        EXPECT_EQ(discounts(), db::Money::fromDouble(8));
        EXPECT_EQ(rows(con(), QLatin1String(billTable), QStringLiteral("DBillCode = :o"), {{":o", order}}), 2);
        // A discount of 3 differs from the order's 8 and so counts as the bill's own. The sum
        // becomes 8 + 0 + 3 = 11.
        BillData own = ofType(picked, bd, 3);
        bd.posting(bd, con())->save(own);
        EXPECT_EQ(discounts(), db::Money::fromDouble(11));
    }
}

INSTANTIATE_BOTH_ENGINES(SalesPostingTest);

// Two workstations at once, each on its own connection, released together.
class SalesConcurrencyTest : public PgSignedInTest {
protected:
    void SetUp() override
    {
        PgSignedInTest::SetUp();
        // A fatal assertion in the base SetUp, like a skip, returns from that function alone;
        // without this check the inserts would run on a connection that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        ck = warehouse(con(), QStringLiteral("总仓"));
        goods(con(), QStringLiteral("A"), 10);
    }
    // Runs the jobs at once; returns how many were refused.
    int race(const std::vector<Race::Job> &jobs) { return Race::released(TestPg::server(m_pgDatabase), jobs); }
    // Leaves a draft behind, saved on the fixture's connection before the race begins, so that the
    // audit alone is contested.
    QString saved(const std::vector<Line> &lines, const QString &order = {})
    {
        SXCHPosting p(sxchBill(), con());
        BillData b = bill(ck, lines, QStringLiteral("K1"), order);
        return p.save(b);
    }
    // The job keeps its own copy of the code and builds the posting inside, because it runs on the
    // connection that the race hands it and not on con().
    static std::function<void(db::Connection &)> audit(const QString &code)
    {
        return [code](db::Connection &c) { SXCHPosting(sxchBill(), c).audit(code); };
    }
    int ck = 0;
};

TEST_F(SalesConcurrencyTest, OneDeliveryAuditedTwiceAtOncePostsOnce)
{
    setStock(con(), ck, QStringLiteral("A"), 5);
    const QString code = saved({{"A", 3, 1}});
    // Exactly one audit is refused. Posting twice would take 5 down to -1 instead of 2.
    EXPECT_EQ(race({audit(code), audit(code)}), 1);
    EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), 2);
}

TEST_F(SalesConcurrencyTest, TwoDeliveriesOfTheLastUnitsBothPost)
{
    // Repeated because a single run may happen not to overlap; more rounds give different
    // interleavings a chance.
    for (int round = 0; round < 5; ++round) {
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        setStock(con(), ck, QStringLiteral("A"), 5);
        const QString a = saved({{"A", 3, 1}}), b = saved({{"A", 3, 1}});
        EXPECT_EQ(race({audit(a), audit(b)}), 0);
        // 5 - 3 - 3 = -1. If one audit overwrote the other's result, 2 would remain.
        EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), -1);
    }
}

TEST_F(SalesConcurrencyTest, FirstDeliveriesWithoutAStockRowLeaveOneRow)
{
    for (int round = 0; round < 5; ++round) {
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        const QString a = saved({{"A", 2, 1}}), b = saved({{"A", 3, 1}});
        EXPECT_EQ(race({audit(a), audit(b)}), 0);
        // Two jobs that each found no row could both insert one. There must be a single row
        // holding both deliveries: 0 - 2 - 3 = -5.
        EXPECT_EQ(rows(con(), QStringLiteral("StockInfo")), 1);
        EXPECT_DOUBLE_EQ(stock(con(), ck, QStringLiteral("A")), -5);
    }
}

TEST_F(SalesConcurrencyTest, DeliveryAuditAgainstItsOrdersUnauditEndsSerially)
{
    for (int round = 0; round < 5; ++round) {
        SXCHDPosting orders(sxchdBill(), con());
        BillData ob = bill(ck, {{"A", 10, 1}});
        const QString o = orders.save(ob);
        orders.audit(o);
        const QString d = saved({{"A", 4, 1}}, o);
        // The delivery is expected to go through in both orders of events, so a refusal can only
        // be that of the order's un-audit.
        const int refused = race({audit(d), [o](db::Connection &c) { SXCHDPosting(sxchdBill(), c).unaudit(o); }});
        const bool orderAudited = db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SXCHD WHERE BillCode = :c"), {{":c", o}}));
        const double dh = con().scalar(QStringLiteral("SELECT BillDHQty FROM SXCHD WHERE BillCode = :c"), {{":c", o}}).toDouble();
        // Either the delivery came first (the un-audit refused) or the un-audit did.
        EXPECT_DOUBLE_EQ(dh, 4);
        // One refusal means the delivery was posted first and the order stayed audited. With none,
        // the order was un-audited first and the delivery still added its 4 to it.
        if (refused == 1)
            EXPECT_TRUE(orderAudited);
        else
            EXPECT_FALSE(orderAudited);
    }
}

TEST_F(SalesConcurrencyTest, AuditAgainstItsDraftsEditSaveEndsSerially)
{
    setStock(con(), ck, QStringLiteral("A"), 10);
    for (int round = 0; round < 5; ++round) {
        const QString code = saved({{"A", 1, 1}});
        // The draft holds 1 unit on one line, the edit 2 + 3 = 5 units on two lines, so both the
        // line count and the stock change tell which version was posted.
        BillData edit = bill(ck, {{"A", 2, 1}, {"A", 3, 1}});
        edit.header.insert(QStringLiteral("BillCode"), code);
        // Stock runs on from round to round here, so the check uses the difference and not the
        // level.
        const double before = stock(con(), ck, QStringLiteral("A"));
        // mutable lets the job hand its captured copy to save, which changes the bill it is given.
        const int refused = race({audit(code), [edit](db::Connection &c) mutable { SXCHPosting(sxchBill(), c).save(edit); }});
        const int lines = rows(con(), QStringLiteral("SXCH_2"), QStringLiteral("BillCode = :c"), {{":c", code}});
        // The audit posted exactly the lines it found stored.
        // Audit first: the edit is refused; save first: the audit posts the edited lines.
        EXPECT_EQ(refused, lines == 1 ? 1 : 0);
        // One stored line must go with 1 unit posted and two lines with 5. A mixture would mean
        // that the audit posted lines other than those stored.
        EXPECT_DOUBLE_EQ(before - stock(con(), ck, QStringLiteral("A")), lines == 1 ? 1 : 5);
    }
}

} // namespace
