#include "core/system/Clock.h"
#include "tests/common/Fixtures.h"
#include "tests/warehouse/StockRows.h"

#include <cmath>
#include <functional>

namespace {

using namespace Stock;

class StockPostingTest : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        if (IsSkipped())
            return;
    }
    void TearDown() override
    {
        setCostRule(StockLeg::Adding, {});
        SignedInTest::TearDown();
    }
    QVariant scalar(const QString &sql, const db::Binds &b = {}) { return con().scalar(sql, b); }
    bool audited(const char *table, const QString &code)
    {
        return db::variantToBool(scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(QLatin1String(table)),
                                        {{":c", code}}));
    }
};

// A stock row as a case states it: none, or quantity and unit cost.
struct Row {
    bool exists;
    double qty, cost;
};
constexpr Row None{false, 0, 0};

struct CostCase {
    const char *what;
    char kind;                    // 'R' stock-in, 'C' stock-out, 'P' stocktaking, 'D' transfer 1 -> 2
    Row before1, before2;         // warehouse 1 and 2
    std::vector<Line> lines;
    Row audited1, audited2;
    Row unaudited1, unaudited2;
};

TEST_P(StockPostingTest, AuditAndUnauditFollowTheCostRules)
{
    const CostCase cases[] = {
        {"stock-in makes the row", 'R', None, None, {{"A", 10, 5, 50}}, {true, 10, 5}, None, {true, 0, 5}, None},
        {"stock-in at the average", 'R', {true, 10, 5}, None, {{"A", 10, 7, 70}}, {true, 20, 6}, None, {true, 10, 5}, None},
        {"stock 0 takes the price", 'R', {true, 0, 3}, None, {{"A", 5, 8, 40}}, {true, 5, 8}, None, {true, 0, 8}, None},
        {"3 @ 1 + 3 for 1", 'R', {true, 3, 1}, None, {{"A", 3, 0.3333, 1}}, {true, 6, 0.6667}, None, {true, 3, 1.0001}, None},
        {"half to the even digit up", 'R', {true, 1, 0.0003}, None, {{"A", 1, 0, 0}}, {true, 2, 0.0002}, None,
         {true, 1, 0.0004}, None},
        {"half to the even digit down", 'R', {true, 1, 0.0001}, None, {{"A", 1, 0, 0}}, {true, 2, 0}, None, {true, 1, 0}, None},
        {"negative stock filled to zero keeps the cost", 'R', {true, -4, 5}, None, {{"A", 4, 6, 24}}, {true, 0, 5}, None,
         {true, -4, 6}, None},
        {"-2 @ 5 + 4 for 40", 'R', {true, -2, 5}, None, {{"A", 4, 10, 40}}, {true, 2, 15}, None, {true, -2, 5}, None},
        {"a quotient below zero stays as it is", 'R', {true, -5, 3}, None, {{"A", 2, 10, 20}}, {true, -3, -1.6667}, None,
         {true, -5, 3}, None},
        {"receiving below zero and back", 'D', {true, 5, 9}, {true, -5, 3}, {{"A", 2, 10, 20}}, {true, 3, 9},
         {true, -3, -1.6667}, {true, 5, 9}, {true, -5, 3}},
        {"two lines of one goods item in", 'R', {true, 0, 0}, None, {{"A", 3, 1, 3}, {"A", 3, 3, 9}}, {true, 6, 2}, None,
         {true, 0, 3}, None},
        {"stock-out keeps the cost", 'C', {true, 10, 5}, None, {{"A", 4, 9, 36}}, {true, 6, 5}, None, {true, 10, 5}, None},
        {"stock-out without a row", 'C', None, None, {{"A", 3, 9, 27}}, {true, -3, 0}, None, {true, 0, 0}, None},
        {"stock-out past the stock", 'C', {true, 2, 5}, None, {{"A", 5, 1, 5}}, {true, -3, 5}, None, {true, 2, 5}, None},
        {"two lines of one goods item out", 'C', {true, 10, 5}, None, {{"A", 4, 0, 0}, {"A", 4, 0, 0}}, {true, 2, 5}, None,
         {true, 10, 5}, None},
        {"stocktaking posts counted - book", 'P', {true, 10, 5}, None, {{"A", 7.5, 10}}, {true, 7.5, 5}, None,
         {true, 10, 5}, None},
        {"stocktaking exact at four places", 'P', {true, 2.5, 1}, None, {{"A", 2.0001, 2.5}}, {true, 2.0001, 1}, None,
         {true, 2.5, 1}, None},
        {"stocktaking without a row", 'P', None, None, {{"A", 3, 0}}, {true, 3, 0}, None, {true, 0, 0}, None},
        {"receiving 10 @ 2 + 10 for 30", 'D', {true, 20, 7}, {true, 10, 2}, {{"A", 10, 3, 30}}, {true, 10, 7},
         {true, 20, 2.5}, {true, 20, 7}, {true, 10, 2}},
        {"transfer without rows", 'D', None, None, {{"A", 4, 2.5, 10}}, {true, -4, 0}, {true, 4, 2.5}, {true, 0, 0},
         {true, 0, 2.5}},
        {"receiving brought to zero keeps its cost", 'D', {true, 5, 9}, {true, -5, 3}, {{"A", 5, 4, 20}}, {true, 0, 9},
         {true, 0, 3}, {true, 5, 9}, {true, -5, 4}},
        {"receiving at 0 takes the price", 'D', {true, 5, 9}, {true, 0, 6}, {{"A", 2, 4, 8}}, {true, 3, 9}, {true, 2, 4},
         {true, 5, 9}, {true, 0, 4}},
    };
    int n = 0;
    for (const CostCase &k : cases) {
        const QString sp = QStringLiteral("C%1").arg(++n);
        for (auto [ck, row] : {std::pair{1, k.before1}, std::pair{2, k.before2}})
            if (row.exists)
                putStock(con(), ck, sp, row.qty, row.cost);
        std::vector<Line> lines = k.lines;
        for (Line &l : lines)
            l.sp = sp;
        auto p = posting(k.kind, con());
        const QString code = save(k.kind, con(), bill(k.kind, lines, 1, 2));
        auto expect = [&](int ck, Row want, const char *step) {
            const auto [q, c] = stockOf(con(), ck, sp);
            if (!want.exists) {
                EXPECT_TRUE(std::isnan(q)) << k.what << " " << step << ": warehouse " << ck;
                return;
            }
            EXPECT_DOUBLE_EQ(q, want.qty) << k.what << " " << step << ": warehouse " << ck;
            EXPECT_EQ(c, m(want.cost)) << k.what << " " << step << ": warehouse " << ck << " cost "
                                       << c.toString().toStdString();
        };
        p->audit(code);
        expect(1, k.audited1, "audit");
        expect(2, k.audited2, "audit");
        p->unaudit(code);
        expect(1, k.unaudited1, "un-audit");
        expect(2, k.unaudited2, "un-audit");
    }
}

TEST_P(StockPostingTest, StocktakingStoresTheExactDifference)
{
    // Whatever difference the form sends, the stored one is counted - book at four places.
    BillData b = bill('P', {{"A", 3.33336, 2.5}});
    b.lines[0].insert(QStringLiteral("SpQty"), 1);
    const QString code = save('P', con(), b);
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT SpQty FROM KCPD_2 WHERE BillCode = :c"), {{":c", code}})),
              m(0.8334));
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT SpPDQty FROM KCPD_2"))), m(3.3334));
}

TEST_P(StockPostingTest, RefusalsChangeNothing)
{
    putStock(con(), 1, "A", 10, 5);
    putStock(con(), 2, "A", 4, 2);
    struct Refusal {
        const char *what;
        char kind;
        std::function<void(BillPosting &, const QString &draft, const QString &audited)> run;
        const char *text;
    };
    const Refusal refusals[] = {
        {"stock-in audited twice", 'R', [](BillPosting &p, auto &, auto &a) { p.audit(a); },
         "单据已经处于审核状态，不需执行此操作。"},
        {"stock-in draft un-audited", 'R', [](BillPosting &p, auto &d, auto &) { p.unaudit(d); },
         "单据已经处于未审核状态，不需执行此操作。"},
        {"stock-out audited twice", 'C', [](BillPosting &p, auto &, auto &a) { p.audit(a); },
         "单据已经处于审核状态。。。不需要执行此操作。"},
        {"stock-out draft un-audited", 'C', [](BillPosting &p, auto &d, auto &) { p.unaudit(d); },
         "单据已经处于未审核状态。不需执行此操作。。。"},
        {"stocktaking audited twice", 'P', [](BillPosting &p, auto &, auto &a) { p.audit(a); },
         "单据已经处于审核状态，不需再执行此操作。"},
        {"stocktaking draft un-audited", 'P', [](BillPosting &p, auto &d, auto &) { p.unaudit(d); },
         "单据已经处于未审核状态，不需执行此操作。"},
        {"transfer audited twice", 'D', [](BillPosting &p, auto &, auto &a) { p.audit(a); },
         "单据已经处于审核状态，不需再执行此操作。"},
        {"transfer draft un-audited", 'D', [](BillPosting &p, auto &d, auto &) { p.unaudit(d); },
         "单据已经处于去核状态，不需再执行此操作。"},
        {"audited bill edited", 'R', [](BillPosting &p, auto &, auto &a) { BillData b = p.load(a); p.save(b); },
         "单据已被其他用户审核或删除，不能保存，请刷新后重试。"},
        {"audited stock-in deleted", 'R', [](BillPosting &p, auto &, auto &a) { p.remove(a); },
         "单据已审核不能删除，请去审后再删除。"},
        {"audited transfer deleted", 'D', [](BillPosting &p, auto &, auto &a) { p.remove(a); },
         "已审核的单据不能删除，请去审后再删除。"},
        {"transfer saved with one warehouse", 'D', [](BillPosting &p, auto &, auto &) {
             BillData b = bill('D', {{"A", 1, 1, 1}}, 1, 1);
             p.save(b);
         }, "调出与调入仓库相同，不能执行操作，请重新选择。"},
    };
    for (const Refusal &r : refusals) {
        auto p = posting(r.kind, con());
        const QString draft = save(r.kind, con(), bill(r.kind, {{"A", 1, 1, 1}}));
        const QString audited = save(r.kind, con(), bill(r.kind, {{"A", 1, 1, 1}}));
        p->audit(audited);
        const auto before1 = stockOf(con(), 1, "A"), before2 = stockOf(con(), 2, "A");
        const int bills = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(p->def().table)).toInt();
        try {
            r.run(*p, draft, audited);
            ADD_FAILURE() << r.what << " went through";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.text)) << r.what;
        }
        EXPECT_EQ(stockOf(con(), 1, "A"), before1) << r.what;
        EXPECT_EQ(stockOf(con(), 2, "A"), before2) << r.what;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(p->def().table)).toInt(), bills) << r.what;
        EXPECT_FALSE(con().inTransaction());
    }
}

TEST_P(StockPostingTest, TransferStoredWithOneWarehouseIsNotAudited)
{
    putStock(con(), 1, "A", 10, 5);
    auto p = posting('D', con());
    const QString code = save('D', con(), bill('D', {{"A", 2, 1, 2}}));
    con().exec(QStringLiteral("UPDATE CKDB SET InCK = OutCK"));
    try {
        p->audit(code);
        ADD_FAILURE() << "audited";
    } catch (const BillRefused &e) {
        EXPECT_EQ(e.message(), QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"));
    }
    EXPECT_FALSE(audited("CKDB", code));
    EXPECT_EQ(stockOf(con(), 1, "A"), std::make_pair(10.0, m(5)));
}

TEST_P(StockPostingTest, FailureAtTheSecondLineRollsBackWhole)
{
    putStock(con(), 1, "A", 10, 5);
    putStock(con(), 2, "A", 3, 1);
    // A transfer whose second line fails while posting: header and both rows as before.
    auto p = posting('D', con());
    const QString code = save('D', con(), bill('D', {{"A", 2, 4, 8}, {"A", 1, 4, 4}}));
    int calls = 0;
    setCostRule(StockLeg::Adding, [&](double, db::Money c, double, db::Money, db::Money) {
        if (++calls == 2)
            throw db::DbError(QStringLiteral("注入的故障"));
        return c;
    });
    EXPECT_THROW(p->audit(code), db::DbError);
    setCostRule(StockLeg::Adding, {});
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(audited("CKDB", code));
    EXPECT_EQ(stockOf(con(), 1, "A"), std::make_pair(10.0, m(5)));
    EXPECT_EQ(stockOf(con(), 2, "A"), std::make_pair(3.0, m(1)));

    // A save whose second line cannot be written: the stored bill and its lines as before.
    auto in = posting('R', con());
    const QString draft = save('R', con(), bill('R', {{"A", 1, 2, 2}}));
    BillData edit = in->load(draft);
    edit.header[QStringLiteral("RKNote")] = QStringLiteral("改过");
    edit.lines = bill('R', {{"A", 5, 1, 5}, {"B", 6, 1, 6}}).lines;
    edit.lines[1].insert(QStringLiteral("NoSuchColumn"), 1);
    EXPECT_THROW(in->save(edit), db::DbError);
    const BillData stored = in->load(draft);
    EXPECT_TRUE(stored.header.value(QStringLiteral("RKNote")).toString().isEmpty());
    ASSERT_EQ(stored.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(stored.lines[0].value(QStringLiteral("SpQty")).toDouble(), 1);
    EXPECT_FALSE(con().inTransaction());
}

TEST_P(StockPostingTest, DeletingADraftDeletesItsLines)
{
    for (char kind : {'R', 'C', 'P', 'D'}) {
        auto p = posting(kind, con());
        const QString code = save(kind, con(), bill(kind, {{"A", 1, 1, 1}, {"B", 2, 1, 2}}));
        p->remove(code);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = :c").arg(p->def().linesTable()),
                         {{":c", code}}).toInt(), 0) << kind;
    }
}

INSTANTIATE_BOTH_ENGINES(StockPostingTest);

} // namespace
