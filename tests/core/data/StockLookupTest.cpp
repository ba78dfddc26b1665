/*
 * Checks the stock, price, order and name lookups of dm, and the step that saves last prices, on
 * both database engines. A test first writes its own rows through con(), with goods() and stock()
 * or plain SQL, then calls the dm method and compares the answer with values worked out by hand.
 * The global G carries the price policy and the default warehouse, so it has to be set before the
 * lookup that reads it. Methods that list rows leave them in a data set of dm, which the test
 * walks afterwards.
 */
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"
#include "tests/core/MoneyText.h"

namespace {

class StockLookup : public BothEngines {
protected:
    // A limit left at 0 means that the goods have no such limit; the warning test relies on this.
    void goods(const QString &code, double low = 0, double hi = 0)
    {
        con().exec("INSERT INTO ZlSpInfo (SpCode, SpName, SpLow, SpHi, ClassID) VALUES (:c, :n, :l, :h, 1)",
                   {{":c", code}, {":n", "货品" + code}, {":l", low}, {":h", hi}});
    }
    // The count is a QVariant so that a test can store an empty quantity. Prices come as text and
    // go through m(), so they do not pass through a double.
    void stock(int ck, const QString &code, const QVariant &count, const char *cost = "0", const char *lastIn = "0",
               const char *lastOut = "0")
    {
        con().exec("INSERT INTO StockInfo (StockID, SpCode, SpCount, SpMoney, SpLastJHPrice, SpLastSXPrice) "
                   "VALUES (:ck, :c, :n, :m, :i, :o)",
                   {{":ck", ck}, {":c", code}, {":n", count}, {":m", m(cost).toVariant()},
                    {":i", m(lastIn).toVariant()}, {":o", m(lastOut).toVariant()}});
    }
};

TEST_P(StockLookup, PriceProposalsFollowThePolicy)
{
    // Every price column gets a different value (5, 6, 7, 8, 9, 10.5), so the result alone tells
    // which column a policy has read.
    stock(1, "S1", 10.0, "5", "6", "7");
    con().exec("INSERT INTO LastPrice (CusCode, SpCode, LastJHPrice, LastSXPrice) VALUES ('K1', 'S1', 8, 9)");
    con().exec("INSERT INTO CustomPrice (CusCode, SpCode, SpCusPrice) VALUES ('K1', 'S1', 10.5)");
    struct Case {
        bool purchase;
        // Policy 2 reads the stock row (6 or 7) and policy 3 the partner's last price (8 or 9).
        // Policy 4 differs by direction: the stock cost 5 for a purchase, the partner's own price
        // 10.5 for a sale. The other numbers tried propose 0.
        int policy;
        const char *cus, *sp;
        int ck;
        const char *expected;
    } cases[] = {
        {true, 2, "K1", "S1", 1, "6"},   {true, 3, "K1", "S1", 1, "8"},  {true, 4, "K1", "S1", 1, "5"},
        {true, 1, "K1", "S1", 1, "0"},   {true, 7, "K1", "S1", 1, "0"},  {false, 2, "K1", "S1", 1, "7"},
        {false, 3, "K1", "S1", 1, "9"},  {false, 4, "K1", "S1", 1, "10.5"}, {false, 0, "K1", "S1", 1, "0"},
        // Missing rows: another warehouse, another partner, unknown goods.
        {true, 2, "K1", "S1", 2, "0"},   {true, 3, "K2", "S1", 1, "0"},  {true, 4, "K1", "S9", 1, "0"},
        {false, 2, "K1", "S1", 2, "0"},  {false, 3, "K2", "S1", 1, "0"}, {false, 4, "K2", "S1", 1, "0"},
        // Codes are trimmed.
        {false, 3, " K1 ", " S1 ", 1, "9"},
    };
    for (const Case &c : cases) {
        G.JHPrice = G.SXPrice = c.policy;
        const Money got = c.purchase ? dm->GetJHPrice(c.cus, c.sp, c.ck) : dm->GetSXPrice(c.cus, c.sp, c.ck);
        EXPECT_EQ(got, m(c.expected)) << (c.purchase ? "JH " : "SX ") << c.policy << " " << c.cus << c.sp << c.ck;
    }
    // The last case left the policy at 3, yet the cost 5 comes back. A warehouse without a row for
    // the goods gives zero, not an error.
    EXPECT_EQ(dm->GetCosPrice("S1", 1), m("5"));
    EXPECT_EQ(dm->GetCosPrice("S1", 3), Money());
}

TEST_P(StockLookup, CheckStockComparesAtFourPlaces)
{
    stock(1, "S1", 10.0);
    stock(1, "S2", QVariant());
    // The double lies just under 0.2, so a plain comparison would call a request for 0.2 short.
    // Rounded to four places both are 0.2000, while 0.2001 is still more than the stock.
    stock(1, "S3", 0.3 - 0.1);   // 0.19999999999999998
    struct Case {
        const char *sp;
        const char *qty;
        // True means that the stock does not cover the quantity. An equal quantity is covered: 10
        // against 10 gives false, 10.0001 gives true.
        bool below;
    } cases[] = {
        {"S1", "10", false}, {"S1", "10.0001", true}, {"S1", "3", false},
        {"S2", "1", true},   {"S2", "0", false},      // empty quantity counts as 0
        {"S3", "0.2", false}, {"S3", "0.2001", true},
        {"S9", "1", false},  // no row
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->CheckStock(c.sp, 1, m(c.qty)), c.below) << c.sp << " " << c.qty;
    // S1 has a row in warehouse 1 only. A missing row is not reported as short, unlike a row with
    // an empty quantity.
    EXPECT_FALSE(dm->CheckStock("S1", 2, m("1")));
}

TEST_P(StockLookup, WarningListsStockRowsOutsideNonZeroLimits)
{
    // Only the lower limit is set: 5 is under 10 and listed, 50 is not held against the upper
    // limit of 0.
    goods("A", 10, 0);
    stock(1, "A", 5.0);
    stock(2, "A", 50.0);
    // Without limits even a negative stock gives no warning.
    goods("B", 0, 0);
    stock(1, "B", -5.0);
    // Both rows stand exactly on a limit, 10 and 20, and so count as inside.
    goods("C", 10, 20);
    stock(1, "C", 10.0);
    stock(2, "C", 20.0);
    goods("D", 0, 20);
    stock(1, "D", 21.0);
    stock(2, "D", 25.0);
    // The stock is a hair under 0.2 as a double and must not be listed for that.
    goods("E", 0.2, 0);
    stock(1, "E", 0.3 - 0.1);
    stock(1, "ZZ", -100.0);   // no goods record

    ASSERT_TRUE(dm->IfShowStockWarning());
    QStringList rows;
    for (dm->dsQryShowWarning.First(); !dm->dsQryShowWarning.Eof(); dm->dsQryShowWarning.Next())
        rows << dm->dsQryShowWarning.AsString("SpCode") + "@" + dm->dsQryShowWarning.AsString("StockID");
    // Sorted here, so the test does not depend on the order in which the rows are listed.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"A@1", "D@1", "D@2"}));
    EXPECT_TRUE(dm->dsQryShowWarning.Active());

    // What remains is B, C, E and ZZ, none of which warns, so the second call must read the table
    // again to answer false.
    con().exec("DELETE FROM StockInfo WHERE SpCode IN ('A', 'D')");
    EXPECT_FALSE(dm->IfShowStockWarning());
}

TEST_P(StockLookup, BillListSetsCarryAmountDueAndOutstanding)
{
    // Empty amounts count as 0. GetPay is BillMoney less NotGetMoney, 100 - 0 = 100, and NoPay
    // takes off GetedMoney as well, 100 - 30 = 70. The SXCH row gives 0 - 10 = -10 for both.
    con().exec("INSERT INTO CKJH (BillCode, BillMoney, NotGetMoney, GetedMoney) VALUES ('JH1', 100, NULL, 30)");
    con().exec("INSERT INTO SXCH (BillCode, BillMoney, NotGetMoney, GetedMoney) VALUES ('SX1', NULL, 10, NULL)");
    db::DataSet &jh = dm->dsQryCKJH1;
    jh.Open();
    ASSERT_EQ(jh.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(jh.AsFloat("GetPay"), 100);
    EXPECT_DOUBLE_EQ(jh.AsFloat("NoPay"), 70);
    // Posted rows are computed again; the calculated fields are not written.
    jh.setUpdateTable("CKJH", "BillCode");
    jh.Edit();
    jh.setFieldValue("GetedMoney", 50);
    ASSERT_NO_THROW(jh.Post());
    EXPECT_DOUBLE_EQ(jh.AsFloat("NoPay"), 50);
    dm->dsQrySXCH1.Open();
    EXPECT_DOUBLE_EQ(dm->dsQrySXCH1.AsFloat("GetPay"), -10);
    EXPECT_DOUBLE_EQ(dm->dsQrySXCH1.AsFloat("NoPay"), -10);
}

TEST_P(StockLookup, HaveValueBindsTheValueAndKnowsOnlyCatalogueNames)
{
    // The quote in the code would break a statement put together from text, so finding the row
    // shows that the value is bound.
    goods("O'1");
    EXPECT_TRUE(dm->HaveValue("ZlSpInfo", "SpCode", " O'1 "));
    // Table and column names match without regard to case, and blanks around the table name are
    // ignored. The value is compared as one whole text, so its OR has no effect.
    EXPECT_FALSE(dm->HaveValue(" zlspinfo ", "spcode", "O'1' OR '1'='1"));
    // Names cannot be bound like values, so one that is not in the catalogue throws instead of
    // answering false.
    EXPECT_THROW(dm->HaveValue("ZlSpInfo; DROP TABLE ZlSpInfo", "SpCode", "x"), db::DbError);
    EXPECT_THROW(dm->HaveValue("NoSuchTable", "SpCode", "x"), db::DbError);
    EXPECT_THROW(dm->HaveValue("ZlSpInfo", "NoSuchColumn", "x"), db::DbError);
}

TEST_P(StockLookup, OpenOrdersOfAllOrOnePartner)
{
    const char *sql = "INSERT INTO CKJHD (BillCode, UnitCode, IsSH, BillQty, BillDHQty) VALUES (:b, :u, :sh, :q, :d)";
    struct Row {
        const char *bill, *unit;
        bool audited;
        // An order is open when it is audited and not fully delivered. JD1 (4 of 10) and JD4 (0 of
        // 5) qualify; JD2 is complete and JD3 is not audited.
        double qty, delivered;
    } rows[] = {{"JD1", "K1", true, 10, 4}, {"JD2", "K1", true, 10, 10}, {"JD3", "K1", false, 10, 0},
                {"JD4", "K2", true, 5, 0}};
    for (const Row &r : rows)
        con().exec(sql, {{":b", r.bill}, {":u", r.unit}, {":sh", r.audited}, {":q", r.qty}, {":d", r.delivered}});

    // Reads whatever the last ShowDBill left in the shared data set, so it has to be called after
    // the ShowDBill it checks.
    auto listed = [] {
        QStringList codes;
        for (dm->dsQrySelectDBill.First(); !dm->dsQrySelectDBill.Eof(); dm->dsQrySelectDBill.Next())
            codes << dm->dsQrySelectDBill.AsString("订货单号");
        codes.sort();
        return codes;
    };
    // A partner code of blanks selects the orders of all partners.
    ASSERT_TRUE(dm->ShowDBill("  ", 1));
    EXPECT_EQ(listed(), QStringList({"JD1", "JD4"}));
    EXPECT_EQ(dm->dsQrySelectDBill.FieldNames().first(), "订货单号");
    EXPECT_EQ(dm->dsQrySelectDBill.FieldNames().last(), "到货总数量");
    ASSERT_TRUE(dm->ShowDBill("K1", 1));
    EXPECT_EQ(listed(), QStringList({"JD1"}));
    EXPECT_FALSE(dm->ShowDBill("K1'--", 1));
    EXPECT_FALSE(dm->ShowDBill("", 2));
}

TEST_P(StockLookup, IdNameTextsOfWarehousesDepartmentsAndCategories)
{
    // The name is stored with a trailing blank, which the texts shown must drop.
    con().exec("INSERT INTO ZlCKInfo (CKName) VALUES ('总仓 ')");
    const int ck = con().scalar("SELECT ID FROM ZlCKInfo").toInt();
    con().exec("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, '销售部')");
    const int dep = con().scalar("SELECT MainID FROM ZlEmployeeClass").toInt();
    con().exec("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '五金')");
    const int cls = con().scalar("SELECT MainID FROM ZlSpClass").toInt();

    EXPECT_EQ(dm->GetCKInfo(ck), QString::number(ck) + ")总仓");
    EXPECT_EQ(dm->GetCKName(ck), "总仓");
    EXPECT_EQ(dm->GetCKInfo(ck + 1), "");
    EXPECT_EQ(dm->GetDepotInfo(dep), QString::number(dep) + ")销售部");
    EXPECT_EQ(dm->GetDepotName(dep), "销售部");
    EXPECT_EQ(dm->GetZlClassCodeAndName("ZlSpClass", cls), QString::number(cls) + ")五金");
    // ZlSpInfo is not a category table; the answer is an empty text, not an exception.
    EXPECT_EQ(dm->GetZlClassCodeAndName("ZlSpInfo", cls), "");
    G.DefaultCK = "总仓";
    EXPECT_EQ(dm->GetDefaultCK(), "");   // the stored name carries a blank
    con().exec("UPDATE ZlCKInfo SET CKName = '总仓'");
    EXPECT_EQ(dm->GetDefaultCK(), QString::number(ck) + ")总仓");
}

TEST_P(StockLookup, LastPriceStepCreatesAndUpdatesRows)
{
    using K = Tdm::LastPriceKind;
    // Only S1 gets a row: S2 has no price and the third line has no goods code.
    ASSERT_TRUE(dm->SaveLastPrices(K::Purchase, 1, "K1", {{"S1", "螺丝", "6.5"}, {"S2", "垫片", QVariant()}, {"", "x", "1"}}));
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM StockInfo").toInt(), 1);
    EXPECT_EQ(con().scalar("SELECT SpName FROM StockInfo WHERE SpCode = 'S1'").toString(), "螺丝");
    EXPECT_EQ(con().scalar("SELECT SpCount FROM StockInfo WHERE SpCode = 'S1'").toDouble(), 0.0);
    // A later posting adds to the quantity: it must not stay empty.
    con().exec("UPDATE StockInfo SET SpCount = SpCount + 3 WHERE SpCode = 'S1'");
    // Both steps renew the row's copy of the goods name.
    ASSERT_TRUE(dm->SaveLastPrices(K::Sale, 1, "K1", {{"S1", "螺丝M3", "9"}}));
    EXPECT_EQ(con().scalar("SELECT SpName FROM StockInfo WHERE SpCode = 'S1'").toString(), "螺丝M3");
    ASSERT_TRUE(dm->SaveLastPrices(K::Purchase, 1, "K1", {{"S1", "螺丝", "7"}}));
    // The same warehouse, partner and goods find their existing rows again, so three saves still
    // leave one row in each table.
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM StockInfo").toInt(), 1);
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM LastPrice").toInt(), 1);
    // The 3 added above is still there: saving a price updates the stock row without touching its
    // quantity.
    EXPECT_EQ(con().scalar("SELECT SpCount FROM StockInfo").toDouble(), 3.0);
    EXPECT_EQ(con().scalar("SELECT SpName FROM StockInfo WHERE SpCode = 'S1'").toString(), "螺丝");
    // Policy 2 reads the prices from StockInfo and policy 3 from LastPrice. Both tables must hold
    // 7 and 9, so neither kind of save may overwrite the other's price.
    G.JHPrice = G.SXPrice = 2;
    EXPECT_EQ(dm->GetJHPrice("K1", "S1", 1), m("7"));
    EXPECT_EQ(dm->GetSXPrice("K1", "S1", 1), m("9"));
    G.JHPrice = G.SXPrice = 3;
    EXPECT_EQ(dm->GetJHPrice("K1", "S1", 1), m("7"));
    EXPECT_EQ(dm->GetSXPrice("K1", "S1", 1), m("9"));
}

INSTANTIATE_BOTH_ENGINES(StockLookup);

} // namespace
