#include "core/bill/StockStep.h"
#include "platform/db/Query.h"
#include "production/TfrmSPZZBill.h"
#include "tests/production/ProductionFixture.h"

#include <atomic>
#include <thread>

namespace {

class ProductPostingTest : public ProductionFixture {};

TEST_P(ProductPostingTest, AssemblyMovesProductAtCostAndPartsByQuantity)
{
    AssemblyPosting p(assemblyBill(), con());
    struct Case {
        const char *name;
        double q0, c0;          // product stock before; NaN: no row
        double qty, price, amount;
        double q1, c1;          // after the audit
        double q2, c2;          // after the un-audit
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"moving average", 10, 3, 10, 5, 50, 20, 4, 10, 3},
        {"no row", none, 0, 4, 2.5, 10, 4, 2.5, 0, 2.5},
        {"brings -Q to 0", -4, 7, 4, 2, 8, 0, 7, -4, 2},
        {"half to even", 30, 3, 2, 3.5, 7, 32, 3.0312, 30, 2.9999},
        {"a quotient below zero stays and the un-audit undoes it", -5, 3, 2, 10, 20, -3, -1.6667, -5, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        if (!std::isnan(c.q0))
            setStock(1, "P", c.q0, c.c0);
        setStock(2, "A", 100, 1);
        BillData b = bill(1, "P", c.qty, c.price, c.amount, {{"A", 2, 3, 1}, {"B", 3, 2, 1}, {"A", 2, 1, 1}});
        const QString code = p.save(b);
        p.audit(code);
        EXPECT_DOUBLE_EQ(qty(1, "P"), c.q1);
        EXPECT_EQ(cost(1, "P"), m(c.c1));
        // Two lines of one part in turn; a part without a row goes negative, cost untouched.
        EXPECT_DOUBLE_EQ(qty(2, "A"), 96);
        EXPECT_EQ(cost(2, "A"), m(1));
        EXPECT_DOUBLE_EQ(qty(3, "B"), -2);
        p.unaudit(code);
        EXPECT_DOUBLE_EQ(qty(1, "P"), c.q2);
        EXPECT_EQ(cost(1, "P"), m(c.c2));
        EXPECT_DOUBLE_EQ(qty(2, "A"), 100);
        EXPECT_DOUBLE_EQ(qty(3, "B"), 0);
    }
}

TEST_P(ProductPostingTest, DisassemblyMovesProductByQuantityAndPartsAtCost)
{
    DisassemblyPosting p(disassemblyBill(), con());
    setStock(1, "P", 5, 9);
    setStock(2, "A", 10, 3);
    BillData b = bill(1, "P", 2, 9, 18, {{"A", 2, 10, 5}, {"B", 3, 4, 2.5}});
    const QString code = p.save(b);
    p.audit(code);
    EXPECT_DOUBLE_EQ(qty(1, "P"), 3);
    EXPECT_EQ(cost(1, "P"), m(9));
    EXPECT_DOUBLE_EQ(qty(2, "A"), 20);
    EXPECT_EQ(cost(2, "A"), m(4));
    EXPECT_DOUBLE_EQ(qty(3, "B"), 4);
    EXPECT_EQ(cost(3, "B"), m(2.5));
    p.unaudit(code);
    EXPECT_DOUBLE_EQ(qty(1, "P"), 5);
    EXPECT_DOUBLE_EQ(qty(2, "A"), 10);
    EXPECT_EQ(cost(2, "A"), m(3));
    // The part's whole quantity went back out: the cost stays.
    EXPECT_DOUBLE_EQ(qty(3, "B"), 0);
    EXPECT_EQ(cost(3, "B"), m(2.5));
}

TEST_P(ProductPostingTest, DisassemblyIntoNegativeStockGoesBelowZeroAndBack)
{
    DisassemblyPosting p(disassemblyBill(), con());
    setStock(1, "P", 5, 9);
    setStock(2, "A", -5, 3);
    BillData b = bill(1, "P", 1, 9, 9, {{"A", 2, 2, 10}});
    const QString code = p.save(b);
    p.audit(code);
    EXPECT_DOUBLE_EQ(qty(2, "A"), -3);
    EXPECT_EQ(cost(2, "A"), m(-1.6667));   // (-15 + 20) / -3
    p.unaudit(code);
    EXPECT_DOUBLE_EQ(qty(2, "A"), -5);
    EXPECT_EQ(cost(2, "A"), m(3));
}

TEST_P(ProductPostingTest, RefusalsChangeNothing)
{
    AssemblyPosting p(assemblyBill(), con());
    const QString incomplete = ProductPosting::incompleteText(ProductPosting::Assemble);
    struct Case {
        const char *name;
        std::function<void(BillData &)> spoil;
        QString text;
    };
    const Case saves[] = {
        {"no lines", [](BillData &b) { b.lines.clear(); }, incomplete},
        {"unlisted part warehouse", [](BillData &b) { b.lines[1]["CKID"] = 9; }, incomplete},
        {"blank part warehouse", [](BillData &b) { b.lines[0]["CKID"] = QVariant(); }, incomplete},
        {"quantity not a number", [](BillData &b) { b.lines[0]["SpQty"] = QStringLiteral("1-2"); }, incomplete},
        {"price a point", [](BillData &b) { b.lines[1]["SpPrice"] = QStringLiteral("."); }, incomplete},
        {"product amount not a number", [](BillData &b) { b.header["SpMoney"] = QStringLiteral("-"); }, incomplete},
        {"unlisted product warehouse", [](BillData &b) { b.header["CKid"] = 7; }, QStringLiteral("请选择收货仓库。")},
    };
    for (const Case &c : saves) {
        SCOPED_TRACE(c.name);
        BillData b = bill(1, "P", 1, 1, 1, {{"A", 2, 1, 1}, {"B", 2, 1, 1}});
        c.spoil(b);
        try {
            p.save(b);
            ADD_FAILURE() << "saved";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPZZ"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPZZ_2"), 0);

    BillData b = bill(1, "P", 1, 1, 1, {{"A", 2, 1, 1}});
    const QString code = p.save(b);
    const auto texts = assemblyBill().resolvedTexts();
    auto refused = [&](const std::function<void()> &op, const QString &text) {
        try {
            op();
            ADD_FAILURE() << "done";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), text);
        }
    };
    refused([&] { p.unaudit(code); }, QStringLiteral("单据已经处于去审核状态，不需再执行此操作。"));
    p.audit(code);
    refused([&] { p.audit(code); }, texts.alreadyAudited);
    refused([&] { p.save(b); }, texts.changedMeanwhile);
    refused([&] { p.remove(code); }, texts.auditedDelete);
    EXPECT_DOUBLE_EQ(qty(1, "P"), 1);
    EXPECT_DOUBLE_EQ(qty(2, "A"), -1);
}

TEST_P(ProductPostingTest, FailureAtTheSecondPartRollsBackAll)
{
    BillDef def = assemblyBill();
    AssemblyPosting p(def, con());
    BillData b = bill(1, "P", 2, 1, 2, {{"A", 2, 1, 1}, {"B", 3, 1, 1}});
    const QString code = p.save(b);
    // The second part's stock row refuses any change.
    if (con().engine() == db::Engine::SQLite) {
        con().exec(QStringLiteral("CREATE TRIGGER no_b BEFORE UPDATE ON StockInfo WHEN NEW.SpCode = 'B' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        con().exec(QStringLiteral("CREATE FUNCTION no_b() RETURNS trigger AS $$ BEGIN IF NEW.SpCode = 'B' THEN "
                                  "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        con().exec(QStringLiteral("CREATE TRIGGER no_b BEFORE UPDATE ON StockInfo FOR EACH ROW EXECUTE FUNCTION no_b()"));
    }
    EXPECT_THROW(p.audit(code), db::DbError);
    EXPECT_FALSE(con().inTransaction());
    EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SPZZ"))));
    EXPECT_TRUE(std::isnan(qty(1, "P")));
    EXPECT_TRUE(std::isnan(qty(2, "A")));
}

TEST_P(ProductPostingTest, SaveKeepsTheGivenLinesAndDeleteTakesThem)
{
    AssemblyPosting p(assemblyBill(), con());
    BillData b = bill(1, "P", 1, 1, 1, {{"A", 2, 1, 1}, {"B", 2, 1, 1}, {"A", 3, 1, 1}, {"B", 3, 1, 1}});
    const QString code = p.save(b);
    b.lines.erase(b.lines.begin() + 1);
    p.save(b);
    BillData stored = p.load(code);
    ASSERT_EQ(stored.lines.size(), 3u);
    EXPECT_EQ(stored.lines[1].value("SH").toInt(), 3);
    p.remove(code);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPZZ"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPZZ_2"), 0);
}

TEST_P(ProductPostingTest, QuantitiesEqualTheSumOfAuditedMovements)
{
    AssemblyPosting zz(assemblyBill(), con());
    DisassemblyPosting cx(disassemblyBill(), con());
    std::vector<QString> zzCodes, cxCodes;
    for (int i = 0; i < 4; ++i) {
        BillData a = bill(1, "P", 1 + i, 2, 2 * (1 + i), {{"A", 2, 2 + i, 1}, {"B", 1, 0.5, 1}});
        zzCodes.push_back(zz.save(a));
        BillData d = bill(1, "P", 0.25 * i, 2, 0.5 * i, {{"A", 2, 1, 1}, {"B", 3, 1.5, 2}});
        cxCodes.push_back(cx.save(d));
    }
    const int pattern[] = {1, 1, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        zz.audit(zzCodes[i]);
        cx.audit(cxCodes[i]);
        if (!pattern[2 * i])
            zz.unaudit(zzCodes[i]);
        if (!pattern[2 * i + 1])
            cx.unaudit(cxCodes[i]);
    }
    // What the audited bills move, summed in SQL.
    auto moved = [&](int ck, const QString &code) {
        const db::Binds b{{":s", ck}, {":c", code}, {":y", true}};
        const double in = con().scalar(QStringLiteral(
            "SELECT COALESCE(SUM(SpQty), 0) FROM SPZZ WHERE IsSH = :y AND CKid = :s AND SpCode = :c"), b).toDouble()
            + con().scalar(QStringLiteral("SELECT COALESCE(SUM(l.SpQty), 0) FROM SPCX_2 l INNER JOIN SPCX h ON h.BillCode = l.BillCode "
                                          "WHERE h.IsSH = :y AND l.CKID = :s AND l.SpCode = :c"), b).toDouble();
        const double out = con().scalar(QStringLiteral(
            "SELECT COALESCE(SUM(SpQty), 0) FROM SPCX WHERE IsSH = :y AND CKid = :s AND SpCode = :c"), b).toDouble()
            + con().scalar(QStringLiteral("SELECT COALESCE(SUM(l.SpQty), 0) FROM SPZZ_2 l INNER JOIN SPZZ h ON h.BillCode = l.BillCode "
                                          "WHERE h.IsSH = :y AND l.CKID = :s AND l.SpCode = :c"), b).toDouble();
        return std::round((in - out) * 10000) / 10000;
    };
    for (const auto &[ck, code] : std::vector<std::pair<int, QString>>{{1, "P"}, {2, "A"}, {1, "B"}, {3, "B"}})
        EXPECT_DOUBLE_EQ(std::isnan(qty(ck, code)) ? 0 : qty(ck, code), moved(ck, code)) << ck << code.toStdString();
}

TEST_P(ProductPostingTest, BomSavesAndDeletesItsLines)
{
    BomPosting p(bomBill(), con());
    BillData b;
    b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"Man", QStringLiteral("张三")},
                {"SpCode", "P"}, {"SpName", QStringLiteral("成品")}, {"SpQty", m(2).toVariant()}};
    for (int sh : {1, 2, 4})
        b.lines.push_back({{"SH", sh}, {"SpCode", QStringLiteral("C%1").arg(sh)}, {"SpQty", m(3).toVariant()},
                           {"SpPrice", m(1).toVariant()}, {"SpMoney", m(3).toVariant()}});
    const QString code = p.save(b);
    EXPECT_EQ(code, QStringLiteral("PL.20240315-00001"));
    BillData stored = p.load(code);
    ASSERT_EQ(stored.lines.size(), 3u);
    EXPECT_EQ(stored.lines[2].value("SH").toInt(), 4);
    b.lines[0]["SpQty"] = QStringLiteral(".");
    EXPECT_THROW(p.save(b), BillRefused);
    p.remove(code);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BOM"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BOM_2"), 0);
}

INSTANTIATE_BOTH_ENGINES(ProductPostingTest);

TEST(BomRescale, ExactOnFourPlacesHalfToEven)
{
    auto m = [](double v) { return db::Money::fromDouble(v); };
    struct Case { double line, assembled, bom, want; };
    const Case cases[] = {
        {3, 5, 2, 7.5},          // a BOM for 2 with 3, assembled 5
        {3, 3, 1.5, 6},          // a BOM for 1.5 is not one for 2
        {1, 1, 3, 0.3333},
        {0.0001, 1, 2, 0.0000},  // 0.00005 goes to the even neighbour
        {0.0003, 1, 2, 0.0002},  // 0.00015 likewise
        {3, 5, 0, 3},            // a BOM of 0 fills unscaled
        {-3, 5, 2, -7.5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmSPZZBill::scaled(m(c.line), m(c.assembled), m(c.bom)), m(c.want))
            << c.line << " " << c.assembled << " " << c.bom;
}

} // namespace

namespace {

// Two workstations at once, each on a connection of its own.
class ProductConcurrencyTest : public PgSignedInTest {
protected:
    void SetUp() override
    {
        PgSignedInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int id : {1, 2})
            con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"),
                       {{":i", id}, {":n", QStringLiteral("仓库%1").arg(id)}});
    }
    static BillData bill(const QString &product, const QString &part, double partQty)
    {
        BillData b;
        const QVariant one = db::Money::fromInt(1).toVariant();
        b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"ZZMan", QStringLiteral("张三")},
                    {"CKid", 1}, {"SpCode", product}, {"SpName", product}, {"SpQty", one}, {"SpPrice", one}, {"SpMoney", one}};
        b.lines.push_back({{"SH", 1}, {"SpCode", part}, {"SpName", part}, {"CKID", 1}, {"SpQty", partQty},
                           {"SpPrice", one}, {"SpMoney", one}});
        return b;
    }
    // Runs the jobs at once, each on its own connection, released together; how many were refused.
    int race(const std::vector<std::function<void(AssemblyPosting &)>> &jobs)
    {
        std::vector<Race::Job> onConnections;
        for (const auto &job : jobs)
            onConnections.push_back([job](db::Connection &c) {
                AssemblyPosting p(assemblyBill(), c);
                job(p);
            });
        return Race::released(TestPg::server(m_pgDatabase), onConnections);
    }
    double stock(const QString &code)
    {
        return con().scalar(QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = 1 AND SpCode = :c"), {{":c", code}}).toDouble();
    }
};

TEST_F(ProductConcurrencyTest, OneAssemblyAuditedTwiceAtOncePostsOnce)
{
    AssemblyPosting p(assemblyBill(), con());
    BillData b = bill("P", "A", 2);
    const QString code = p.save(b);
    auto audit = [code](AssemblyPosting &q) { q.audit(code); };
    EXPECT_EQ(race({audit, audit}), 1);
    EXPECT_DOUBLE_EQ(stock("P"), 1);
    EXPECT_DOUBLE_EQ(stock("A"), -2);
    // The product's row was made once, by whichever came first.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE SpCode = 'P'")).toInt(), 1);
}

TEST_F(ProductConcurrencyTest, TwoTakingOfOnePartLoseNothing)
{
    con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount, SpMoney) VALUES (1, 'A', 5, 1)"));
    AssemblyPosting p(assemblyBill(), con());
    BillData b1 = bill("P", "A", 3), b2 = bill("Q", "A", 3);
    const QString c1 = p.save(b1), c2 = p.save(b2);
    EXPECT_EQ(race({[c1](AssemblyPosting &q) { q.audit(c1); }, [c2](AssemblyPosting &q) { q.audit(c2); }}), 0);
    EXPECT_DOUBLE_EQ(stock("A"), -1);
    // First products into an empty warehouse: one row each.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo")).toInt(), 3);
}

TEST_F(ProductConcurrencyTest, ProductAndPartSwappedBothPost)
{
    AssemblyPosting p(assemblyBill(), con());
    for (int round = 0; round < 5; ++round) {
        BillData pa = bill("P", "A", 1), ap = bill("A", "P", 1);
        const QString c1 = p.save(pa), c2 = p.save(ap);
        EXPECT_EQ(race({[c1](AssemblyPosting &q) { q.audit(c1); }, [c2](AssemblyPosting &q) { q.audit(c2); }}), 0);
    }
    EXPECT_DOUBLE_EQ(stock("P"), 0);
    EXPECT_DOUBLE_EQ(stock("A"), 0);
}

TEST_F(ProductConcurrencyTest, AuditAgainstDeleteOneWins)
{
    AssemblyPosting p(assemblyBill(), con());
    BillData b = bill("P", "A", 3);
    const QString code = p.save(b);
    EXPECT_EQ(race({[code](AssemblyPosting &q) { q.audit(code); }, [code](AssemblyPosting &q) { q.remove(code); }}), 1);
    if (con().scalar(QStringLiteral("SELECT COUNT(*) FROM SPZZ")).toInt() == 1) {
        EXPECT_DOUBLE_EQ(stock("A"), -3);
    } else {
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SPZZ_2")).toInt(), 0);
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE SpCount <> 0")).toInt(), 0);
    }
}

} // namespace
