#include "platform/db/Query.h"
#include "production/ProductionBills.h"
#include "tests/production/MaterialFixture.h"

namespace {

using D = MaterialPosting::Direction;

class MaterialPostingTest : public MaterialFixture {
protected:
    std::unique_ptr<BillPosting> posting(D d)
    {
        const BillDef def = d == MaterialPosting::Issue ? materialIssueBill() : materialReturnBill();
        return def.posting(def, con());
    }
};

TEST_P(MaterialPostingTest, AuditMovesQuantitiesOnlyAndUnauditMovesThemBack)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Row { int ck; const char *code; double qty, cost; };
    struct Case {
        const char *name;
        D dir;
        int from, to;
        std::vector<std::tuple<QString, double, double>> lines;
        std::vector<Row> before, audited, unaudited;   // qty NaN: no row
    };
    const Case cases[] = {
        {"issue into a warehouse without the row", D::Issue, 1, 2, {{"G", 10, 7}},
         {{1, "G", 4, 5}, {2, "G", none, 0}}, {{1, "G", -6, 5}, {2, "G", 10, 0}}, {{1, "G", 4, 5}, {2, "G", 0, 0}}},
        {"return keeps the receiving cost", D::Return, 5, 1, {{"G", 3, 2}},
         {{5, "G", 3, 4}, {1, "G", 10, 8}}, {{5, "G", 0, 4}, {1, "G", 13, 8}}, {{5, "G", 3, 4}, {1, "G", 10, 8}}},
        {"return from a warehouse without the row", D::Return, 3, 1, {{"G", 2, 1}},
         {{3, "G", none, 0}, {1, "G", 7, 8}}, {{3, "G", -2, 0}, {1, "G", 9, 8}}, {{3, "G", 0, 0}, {1, "G", 7, 8}}},
        {"one warehouse on both sides", D::Issue, 1, 1, {{"G", 4, 1}, {"H", 2, 1}},
         {{1, "G", 7, 2}, {1, "H", none, 0}}, {{1, "G", 7, 2}, {1, "H", 0, 0}}, {{1, "G", 7, 2}, {1, "H", 0, 0}}},
        {"two lines of one goods", D::Issue, 1, 2, {{"G", 3, 1}, {"G", 4.5, 1}, {"H", 0.0001, 1}},
         {{1, "G", 10, 3}, {2, "G", 1, 6}}, {{1, "G", 2.5, 3}, {2, "G", 8.5, 6}, {1, "H", -0.0001, 0}, {2, "H", 0.0001, 0}},
         {{1, "G", 10, 3}, {2, "G", 1, 6}, {1, "H", 0, 0}, {2, "H", 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        for (const Row &r : c.before)
            if (!std::isnan(r.qty))
                setStock(r.ck, r.code, r.qty, r.cost);
        auto p = posting(c.dir);
        BillData b = material(c.dir, c.from, c.to, c.lines);
        const QString code = p->save(b);
        auto check = [&](const std::vector<Row> &rows) {
            for (const Row &r : rows) {
                if (std::isnan(r.qty)) {
                    EXPECT_TRUE(std::isnan(qty(r.ck, r.code))) << r.ck << r.code;
                    continue;
                }
                EXPECT_DOUBLE_EQ(qty(r.ck, r.code), r.qty) << r.ck << r.code;
                EXPECT_EQ(cost(r.ck, r.code), m(r.cost)) << r.ck << r.code;
            }
        };
        check(c.before);
        G.LoginUserName = QStringLiteral("审核人");
        p->audit(code);
        check(c.audited);
        EXPECT_EQ(p->load(code).header.value("SHMan").toString(), QStringLiteral("审核人"));
        G.LoginUserName = QStringLiteral("去审人");
        p->unaudit(code);
        check(c.unaudited);
        const BillData stored = p->load(code);
        EXPECT_FALSE(db::variantToBool(stored.header.value("IsSH")));
        EXPECT_EQ(stored.header.value("SHMan").toString(), QStringLiteral("去审人"));
    }
}

TEST_P(MaterialPostingTest, IssueThenReturnOfTheSameRestoresBothWarehouses)
{
    setStock(1, "G", 12, 3);
    setStock(5, "G", 1, 9);
    auto lr = posting(D::Issue), tl = posting(D::Return);
    BillData out = material(D::Issue, 1, 5, {{"G", 10, 2}}), back = material(D::Return, 5, 1, {{"G", 10, 2}});
    lr->audit(lr->save(out));
    EXPECT_DOUBLE_EQ(qty(5, "G"), 11);
    tl->audit(tl->save(back));
    EXPECT_DOUBLE_EQ(qty(1, "G"), 12);
    EXPECT_DOUBLE_EQ(qty(5, "G"), 1);
    EXPECT_EQ(cost(1, "G"), m(3));
    EXPECT_EQ(cost(5, "G"), m(9));
}

TEST_P(MaterialPostingTest, SaveStoresExactTotalsAndTheGivenLines)
{
    auto p = posting(D::Issue);
    BillData b = material(D::Issue, 1, 2, {{"G", 1.2345, 2}, {"H", 2, 0.5}, {"G", 2.5, 3}});
    b.lines[2]["SH"] = 5;
    const QString code = p->save(b);
    EXPECT_EQ(code, QStringLiteral("LR.20240315-00001"));
    BillData stored = p->load(code);
    EXPECT_EQ(db::Money::fromVariant(stored.header.value("BillQty")), m(5.7345));
    EXPECT_EQ(db::Money::fromVariant(stored.header.value("BillMoney")), m(2.469 + 1 + 7.5));
    ASSERT_EQ(stored.lines.size(), 3u);
    EXPECT_EQ(stored.lines[2].value("SH").toInt(), 5);
    EXPECT_EQ(db::Money::fromVariant(stored.lines[0].value("SpQty")), m(1.2345));

    // An edit without the second line stores two; deleting the draft takes them.
    b.lines.erase(b.lines.begin() + 1);
    p->save(b);
    EXPECT_EQ(p->load(code).lines.size(), 2u);
    BillData back = material(D::Return, 1, 2, {{"G", 1, 1}});
    EXPECT_EQ(posting(D::Return)->save(back), QStringLiteral("TL.20240315-00001"));
    p->remove(code);
    EXPECT_EQ(countRows("LRCH"), 0);
    EXPECT_EQ(countRows("LRCH_2"), 0);
    EXPECT_EQ(countRows("TLRK_2"), 1);
}

TEST_P(MaterialPostingTest, RefusalsChangeNothing)
{
    const QString incomplete = MaterialPosting::incompleteText();
    struct Case {
        const char *name;
        D dir;
        std::function<void(BillData &)> spoil;
        QString text;
    };
    const Case saves[] = {
        {"no issuing warehouse", D::Issue, [](BillData &b) { b.header["CKid"] = QVariant(); }, "请选择领料仓。"},
        {"unlisted receiving warehouse", D::Issue, [](BillData &b) { b.header["inCKID"] = 9; }, "请选择收料仓。"},
        {"no department", D::Issue, [](BillData &b) { b.header.remove("DepotID"); }, "请选择领料部门。"},
        {"return: receiving before returning", D::Return,
         [](BillData &b) { b.header["CKid"] = QVariant(); b.header["outCKID"] = QVariant(); }, "请选择收料仓。"},
        {"return: no returning warehouse", D::Return, [](BillData &b) { b.header["outCKID"] = 0; }, "请选择退料仓。"},
        {"return: no department", D::Return, [](BillData &b) { b.header["DepotID"] = 7; }, "请选择退料部门。"},
        {"no lines", D::Issue, [](BillData &b) { b.lines.clear(); }, incomplete},
        {"line without name", D::Return, [](BillData &b) { b.lines[1]["SpName"] = QString(); }, incomplete},
        {"quantity 1.2.3", D::Issue, [](BillData &b) { b.lines[0]["SpQty"] = QStringLiteral("1.2.3"); }, incomplete},
        {"price not a number", D::Return, [](BillData &b) { b.lines[1]["SpPrice"] = QStringLiteral("-"); }, incomplete},
        {"summary too long", D::Issue, [](BillData &b) { b.header["CKNote"] = QString(256, QLatin1Char('x')); },
         "摘要说明不能超过255个字符。"},
        {"note too long", D::Return, [](BillData &b) { b.lines[1]["SpNote"] = QString(256, QLatin1Char('x')); },
         "第2行备注不能超过255个字符。"},
    };
    for (const Case &c : saves) {
        SCOPED_TRACE(c.name);
        BillData b = material(c.dir, 1, 2, {{"G", 1, 1}, {"H", 1, 1}});
        c.spoil(b);
        try {
            posting(c.dir)->save(b);
            ADD_FAILURE() << "saved";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
    for (const char *t : {"LRCH", "LRCH_2", "TLRK", "TLRK_2"})
        EXPECT_EQ(countRows(QString::fromLatin1(t)), 0) << t;

    setStock(1, "G", 5, 2);
    auto p = posting(D::Issue);
    BillData b = material(D::Issue, 1, 2, {{"G", 1, 1}});
    const QString code = p->save(b);
    const BillDef::Texts texts = materialIssueBill().resolvedTexts();
    auto refused = [&](const std::function<void()> &op, const QString &text) {
        try {
            op();
            ADD_FAILURE() << "done";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), text);
        }
    };
    refused([&] { p->unaudit(code); }, QStringLiteral("单据已经处于未审核状态。不需执行此操作。。。"));
    p->audit(code);
    refused([&] { p->audit(code); }, QStringLiteral("单据已经处于审核状态。。。不需要执行此操作。"));
    BillData edit = b;
    edit.lines[0]["SpQty"] = 4;
    refused([&] { p->save(edit); }, QStringLiteral("已审核的单据不能修改，请去审后再修改。"));
    refused([&] { p->remove(code); }, QStringLiteral("单据已审核不能删除，请去审后再删除。"));
    EXPECT_DOUBLE_EQ(qty(1, "G"), 4);
    EXPECT_DOUBLE_EQ(qty(2, "G"), 1);
    EXPECT_EQ(db::Money::fromVariant(p->load(code).lines[0].value("SpQty")), m(1));

    auto r = posting(D::Return);
    BillData rb = material(D::Return, 1, 2, {{"G", 1, 1}});
    const QString rcode = r->save(rb);
    refused([&] { r->unaudit(rcode); }, QStringLiteral("单据已经处于未审核状态，不需执行此操作。"));
    r->audit(rcode);
    refused([&] { r->audit(rcode); }, QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
}

TEST_P(MaterialPostingTest, FailureAtTheSecondLinesReceivingSideRollsBackAll)
{
    setStock(1, "G", 5, 2);
    setStock(1, "H", 5, 2);
    setStock(2, "H", 1, 3);
    auto p = posting(D::Issue);
    BillData b = material(D::Issue, 1, 2, {{"G", 1, 1}, {"H", 2, 1}});
    const QString code = p->save(b);
    // Only the receiving row of the second line refuses a change.
    if (con().engine() == db::Engine::SQLite) {
        con().exec(QStringLiteral("CREATE TRIGGER no_h BEFORE UPDATE ON StockInfo WHEN NEW.SpCode = 'H' AND NEW.StockID = 2 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        con().exec(QStringLiteral("CREATE FUNCTION no_h() RETURNS trigger AS $$ BEGIN IF NEW.SpCode = 'H' AND NEW.StockID = 2 "
                                  "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        con().exec(QStringLiteral("CREATE TRIGGER no_h BEFORE UPDATE ON StockInfo FOR EACH ROW EXECUTE FUNCTION no_h()"));
    }
    EXPECT_THROW(p->audit(code), db::DbError);
    EXPECT_FALSE(con().inTransaction());
    EXPECT_FALSE(db::variantToBool(p->load(code).header.value("IsSH")));
    EXPECT_DOUBLE_EQ(qty(1, "G"), 5);
    EXPECT_TRUE(std::isnan(qty(2, "G")));
    EXPECT_DOUBLE_EQ(qty(1, "H"), 5);
    EXPECT_DOUBLE_EQ(qty(2, "H"), 1);
}

INSTANTIATE_BOTH_ENGINES(MaterialPostingTest);

} // namespace

#include "core/bill/CostRules.h"
#include "purchasing/PurchaseBills.h"
#include "sales/SalesBills.h"

#include "tests/common/Race.h"

namespace {

// Two workstations at once on PostgreSQL, each on a connection of its own.
class MaterialConcurrencyTest : public PgSignedInTest {
protected:
    using Job = Race::Job;
    void SetUp() override
    {
        PgSignedInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int id : {1, 2})
            con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"),
                       {{":i", id}, {":n", QStringLiteral("仓库%1").arg(id)}});
        con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (MainID, ParentID, ClassName) VALUES (1, 0, '生产部')"));
    }
    static BillData material(MaterialPosting::Direction d, int from, int to, const std::vector<std::pair<QString, double>> &lines)
    {
        const bool issue = d == MaterialPosting::Issue;
        BillData b;
        b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"Man", QStringLiteral("张三")},
                    {issue ? "LRMan" : "TLMan", QStringLiteral("李四")}, {issue ? "CKid" : "outCKID", from},
                    {issue ? "inCKID" : "CKid", to}, {"DepotID", 1}};
        int sh = 1;
        const QVariant one = db::Money::fromInt(1).toVariant();
        for (const auto &[code, q] : lines)
            b.lines.push_back({{"SH", sh++}, {"SpCode", code}, {"SpName", code}, {"SpQty", q}, {"SpPrice", one},
                               {"SpMoney", db::Money::fromDouble(q).toVariant()}});
        return b;
    }
    static QString save(const BillDef &def, db::Connection &c, BillData b) { return def.posting(def, c)->save(b); }
    static Job audit(const BillDef &def, const QString &code)
    {
        return [def, code](db::Connection &c) { def.posting(def, c)->audit(code); };
    }
    std::pair<double, db::Money> stock(int ck, const QString &code)
    {
        db::Query q(con(), QStringLiteral("SELECT SpCount, SpMoney FROM StockInfo WHERE StockID = :s AND SpCode = :c"));
        q.bind(QStringLiteral(":s"), ck).bind(QStringLiteral(":c"), code).exec();
        if (!q.next())
            return {std::numeric_limits<double>::quiet_NaN(), {}};
        return {std::round(q.value(0).toDouble() * 10000) / 10000, db::Money::fromVariant(q.value(1))};
    }
    void putStock(int ck, const QString &code, double qty, double cost)
    {
        con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :c, :q, :m)"),
                   {{":s", ck}, {":c", code}, {":q", qty}, {":m", db::Money::fromDouble(cost).toVariant()}});
    }
    const BillDef issue = materialIssueBill(), back = materialReturnBill();
};

TEST_F(MaterialConcurrencyTest, OneIssueAuditedTwiceAtOncePostsOnce)
{
    const QString code = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"G", 3}}));
    EXPECT_EQ(together(audit(issue, code), audit(issue, code)), 1);
    EXPECT_DOUBLE_EQ(stock(1, "G").first, -3);
    EXPECT_DOUBLE_EQ(stock(2, "G").first, 3);
}

TEST_F(MaterialConcurrencyTest, IssueAndDeliveryOfOneStockLoseNothing)
{
    putStock(1, "G", 5, 2);
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K1', '客户K1')"));
    const BillDef delivery = sxchBill();
    const QString lr = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"G", 3}}));
    BillData sx;
    sx.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"SXMan", QStringLiteral("张三")},
                 {"UnitCode", "K1"}, {"TheUnit", QStringLiteral("客户K1")}, {"CKid", 1}};
    sx.lines.push_back({{"SH", 1}, {"SpCode", "G"}, {"SpName", "G"}, {"SpQty", 3.0}, {"SpPrice", db::Money::fromInt(1).toVariant()},
                        {"JK", 1.0}, {"JKPrice", db::Money::fromInt(1).toVariant()}, {"SpMoney", db::Money::fromInt(3).toVariant()}});
    const QString code = save(delivery, con(), sx);
    EXPECT_EQ(together(audit(issue, lr), audit(delivery, code)), 0);
    EXPECT_DOUBLE_EQ(stock(1, "G").first, -1);
    EXPECT_EQ(stock(1, "G").second, db::Money::fromInt(2));
}

TEST_F(MaterialConcurrencyTest, IssueIntoAWarehouseRacingAReceiptEndsAsASerialOrder)
{
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('G001', '供应商甲')"));
    const BillDef receipt = PurchaseBills::receipt();
    auto m = [](double v) { return db::Money::fromDouble(v); };
    for (const bool issueFirst : {true, false}) {
        SCOPED_TRACE(issueFirst ? "issue first" : "receipt first");
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        putStock(1, "G", 20, 1);
        putStock(2, "G", 10, 2);
        const QString lr = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"G", 5}}));
        BillData jh;
        jh.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"CKid", 2}, {"UnitCode", "G001"},
                     {"TheUnit", QStringLiteral("供应商甲")}, {"BillMoney", m(20).toVariant()}};
        jh.lines.push_back({{"SH", 1}, {"SpCode", "G"}, {"SpName", "G"}, {"SpQty", 5.0}, {"SpPrice", m(4).toVariant()},
                            {"JK", 1}, {"JKPrice", m(4).toVariant()}, {"SpMoney", m(20).toVariant()}});
        const QString jhCode = save(receipt, con(), jh);
        const Job a = audit(issue, lr), b = audit(receipt, jhCode);
        EXPECT_EQ(issueFirst ? together(a, b) : together(b, a), 0);
        // Issue first: 15 at 2 when 5 at 4 join; receipt first: 10 at 2 then, 5 more after.
        const db::Money want = CostRules::adding(m(issueFirst ? 15 : 10), m(2), m(5), m(20), m(4));
        EXPECT_DOUBLE_EQ(stock(2, "G").first, 20);
        EXPECT_EQ(stock(2, "G").second, want);
        EXPECT_DOUBLE_EQ(stock(1, "G").first, 15);
    }
}

TEST_F(MaterialConcurrencyTest, CrossedGoodsBetweenTwoWarehousesBothPost)
{
    for (int round = 0; round < 3; ++round) {
        const QString lr = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"G1", 1}, {"G2", 2}}));
        const QString tl = save(back, con(), material(MaterialPosting::Return, 1, 2, {{"G2", 3}, {"G1", 4}}));
        EXPECT_EQ(together(audit(issue, lr), audit(back, tl)), 0);
    }
    EXPECT_DOUBLE_EQ(stock(1, "G1").first, -15);
    EXPECT_DOUBLE_EQ(stock(2, "G1").first, 15);
    EXPECT_DOUBLE_EQ(stock(1, "G2").first, -15);
    EXPECT_DOUBLE_EQ(stock(2, "G2").first, 15);
}

TEST_F(MaterialConcurrencyTest, TwoFirstPostingsMakeOneStockRow)
{
    const QString a = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"N", 1}}));
    const QString b = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"N", 2}}));
    EXPECT_EQ(together(audit(issue, a), audit(issue, b)), 0);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE SpCode = 'N'")).toInt(), 2);
    EXPECT_DOUBLE_EQ(stock(1, "N").first, -3);
    EXPECT_DOUBLE_EQ(stock(2, "N").first, 3);
}

TEST_F(MaterialConcurrencyTest, AuditAgainstDeleteOneWins)
{
    auto remove = [this](const QString &code) -> Job {
        return [this, code](db::Connection &c) { issue.posting(issue, c)->remove(code); };
    };
    // Either order: whoever comes first wins, the other is refused.
    const QString a = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"G", 3}}));
    EXPECT_EQ(together(audit(issue, a), remove(a)), 1);
    const QString b = save(issue, con(), material(MaterialPosting::Issue, 1, 2, {{"G", 4}}));
    EXPECT_EQ(together(remove(b), audit(issue, b)), 1);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM LRCH")).toInt(), 1);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM LRCH_2")).toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(2, "G").first, 3);
}

} // namespace
