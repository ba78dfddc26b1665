/*
 * Runs the report pages against generated and hand-made bills and compares their rows with figures
 * reached another way: another page's totals, one undivided read, or numbers worked out by hand.
 * The database tests store bills through ReportMix, take a page definition from ReportPages, build
 * a ReportInput with range() and with(), and read the rows that run() leaves in the page's data
 * set. That data set belongs to the data module, so a later run of the same page replaces what an
 * earlier reference shows. The calendar and profit cases at the end need no database.
 */
#include "core/report/ReportDef.h"
#include "reports/ReportPages.h"
#include "tests/common/Fixtures.h"
#include "tests/reports/ReportMix.h"

#include <QTest>
#include <map>
#include <optional>

namespace {

using namespace report;

// Adds the column as Money, not as double, so many small amounts cannot drift before the totals
// are compared. An empty set gives 0. A missing column is recorded with EXPECT_GE, because the
// ASSERT macros return without a value and cannot be used in a function that returns a double.
double sumOf(const db::DataSet &ds, const QString &field)
{
    const int col = ds.FieldIndex(field);
    EXPECT_GE(col, 0) << field.toStdString();
    db::Money total;
    for (int r = 0; r < ds.RecordCount(); ++r)
        total += db::Money::fromVariant(ds.Value(r, col));
    return total.toDouble();
}

class ReportsTest : public BothEngines {
protected:
    // The page's rows for the values; a failure fails the test.
    db::DataSet &run(const ReportDef &def, const ReportInput &in)
    {
        // The definition holds a pointer to a member of TdmDataSets, so each page is read into the
        // same set the application module offers. The caller gets a reference to it, not a copy:
        // take what is needed before running the same page again.
        db::DataSet &set = static_cast<TdmDataSets &>(*dm).*(def.dataSet);
        runReport(def, in, con(), set);
        return set;
    }
    // Both dates belong to the range, and the end day counts in full. The filter values stay empty
    // here; with() adds them.
    static ReportInput range(const QDate &from, const QDate &to, int state = 1, int choice = 0)
    {
        ReportInput in;
        in.from = from;
        in.to = to;
        in.state = state;
        in.choice = choice;
        return in;
    }
    // Takes the input by value, so a shared base range can be passed again and again without one
    // case's filter leaking into the next.
    static ReportInput with(ReportInput in, const ReportDef &def, const QString &check, const QString &value)
    {
        // Values are matched to filters by position, so the list must be as long as the page's
        // filter list. A check name the page does not have matches no position, every value stays
        // empty and the page runs unfiltered; some cases below rely on this.
        in.values.resize(def.filters.size());
        for (std::size_t i = 0; i < def.filters.size(); ++i)
            if (def.filters[i].check == check)
                in.values[i] = value;
        return in;
    }
    // A table name cannot be bound as a value, so it is joined into the statement; callers pass
    // literals only.
    int count(const QString &table) { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
};

// Each statistics page's footers equal its detail page's, in every grouping and state.
TEST_P(ReportsTest, StatisticsTotalsEqualTheirDetailTotals)
{
    ReportMix::generate(con());
    // The detail's quantity and amount fields; receipts and payments have no quantity.
    const struct { const char *detail, *count, *qty, *money, *lineQty = "SpQty", *lineMoney = "SpMoney"; } pairs[] = {
        {"TfrmSXCHDetail", "TfrmSXCHCount", "销售总数量", "销售总金额"},
        {"TfrmSXTHDetail", "TfrmSXTHCount", "退货总数量", "退货总金额"},
        {"TfrmCKJHDetail", "TfrmCKJHCount", "采购总数量", "采购总金额"},
        {"TfrmCKTHDetail", "TfrmCKTHCount", "退货总数量", "退货总金额"},
        {"TfrmCKDHDetail", "TfrmCKDHCount", "订货总数量", "订货总金额"},
        {"TfrmSXDHDetail", "TfrmSXDHCount", "订货总数量", "订货总金额"},
        {"TfrmSpRKDetail", "TfrmSPRKCount", "入库总数量", "入库总金额"},
        {"TfrmSPCKDetail", "TfrmSPCKCount", "出库总数量", "出库总金额"},
        {"TfrmLRCHDetail", "TfrmLRCHCount", "领料总数量", "领料总金额"},
        {"TfrmTLRKDetail", "TfrmTLRKCount", "退料总数量", "退料总金额"},
        {"TfrmSXSKDetail", "TfrmSXSKCount", nullptr, "收款总额", nullptr, "ThisGet"},
        {"TfrmJHFKDetail", "TfrmJHFKCount", nullptr, "付款总额", nullptr, "ThisGet"}};
    for (const auto &p : pairs) {
        const ReportDef detail = ReportPages::byClass(QString::fromLatin1(p.detail));
        const ReportDef stats = ReportPages::byClass(QString::fromLatin1(p.count));
        // With fewer than two groupings the loop below would not show that regrouping the same
        // lines keeps the total.
        ASSERT_GE(stats.groupings.size(), 2u);
        for (int state : {1, 0, -1}) {
            const ReportInput in = range(QDate(2024, 3, 1), QDate(2025, 8, 31), state);
            db::DataSet &lines = run(detail, in);
            // Without detail rows both sides would be 0 and the comparisons would pass without
            // testing anything.
            ASSERT_GT(lines.RecordCount(), 0);
            // Receipts and payments have null names here, so the quantity is left out both now and
            // in the comparison below.
            const double qty = p.qty ? sumOf(lines, QString::fromLatin1(p.lineQty)) : 0;
            const double money = sumOf(lines, QString::fromLatin1(p.lineMoney));
            // Order pages are recognised by the SpDHQty column in the rows just read, so this must
            // come after the detail run.
            const bool order = detail.kind == ReportDef::Detail && lines.HasField(QStringLiteral("SpDHQty"));
            const double done = order ? sumOf(lines, QStringLiteral("SpDHQty")) : 0;
            // A grouping only divides the same lines differently, so its column sums must not
            // depend on which one is chosen.
            for (int g = 0; g < int(stats.groupings.size()); ++g) {
                ReportInput gi = in;
                gi.choice = g;
                db::DataSet &totals = run(stats, gi);
                SCOPED_TRACE(std::string(p.count) + " grouping " + std::to_string(g) + " state " + std::to_string(state));
                if (p.qty)
                    EXPECT_DOUBLE_EQ(sumOf(totals, QString::fromUtf8(p.qty)), qty);
                EXPECT_DOUBLE_EQ(sumOf(totals, QString::fromUtf8(p.money)), money);
                if (order) {
                    // For orders the second sum is the delivered quantity and the third what is
                    // still open: 10 ordered with 4 delivered must show 4 and 6. The column names
                    // are taken from the first grouping and looked up in all of them, so the
                    // groupings must share these names.
                    const QString delivered = stats.groupings[0].sums[1].second;
                    EXPECT_DOUBLE_EQ(sumOf(totals, delivered), done);
                    EXPECT_DOUBLE_EQ(sumOf(totals, stats.groupings[0].sums[2].second), qty - done);
                }
            }
        }
    }
}

// Daily rows per month are the monthly rows, those per year the yearly; deliveries less
// returns are the ranking's total and, audited, every profit page's sales total.
TEST_P(ReportsTest, PeriodSalesRollUpAndAgreeWithRankingAndProfit)
{
    ReportMix::generate(con());
    const ReportDef day = ReportPages::byClass(QStringLiteral("TfrmDaySale"));
    const ReportDef month = ReportPages::byClass(QStringLiteral("TfrmMonthSale"));
    const ReportDef year = ReportPages::byClass(QStringLiteral("TfrmYearSale"));
    using Key = std::tuple<int, QString, QString>;
    using Totals = std::map<Key, std::pair<double, db::Money>>;
    // Folds a page's rows into quantity and money by warehouse, period and goods code. The key
    // length sets how coarse the period is: 7 characters keep "2025-03", 4 keep "2025", so one
    // function can roll days up to months and months up to years.
    auto totals = [&](const ReportDef &def, const ReportInput &in, int keyLength) {
        Totals out;
        db::DataSet &ds = run(def, in);
        // The period column has its own name on each page but is the second field on all three, so
        // it is found by position.
        const QString period = ds.FieldNames().at(1);
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QString key = ds.Value(r, period).toString();
            // Daily rows carry a date, which must become text in the monthly form before it is
            // cut: 15 June 2024 becomes "2024-06". Monthly and yearly periods are used as they
            // come.
            if (def.period == ReportDef::Day)
                key = db::variantToDateTime(ds.Value(r, period)).toString(QStringLiteral("yyyy-MM"));
            // The first row of a key creates an entry of zeros, and later rows add to it.
            auto &t = out[{ds.Value(r, QStringLiteral("仓库ID")).toInt(), key.left(keyLength),
                           ds.Value(r, QStringLiteral("货品编码")).toString()}];
            t.first += ds.Value(r, QStringLiteral("总销售数量")).toDouble();
            t.second += db::Money::fromVariant(ds.Value(r, QStringLiteral("总销售金额")));
        }
        return out;
    };
    const ReportInput all = range(QDate(2024, 1, 1), QDate(2025, 12, 31));
    double net = 0, netAudited = 0;
    // The two choices are the delivery side and the return side. Both are simply added into net,
    // so the return rows have to carry negative amounts for the sum to equal the ranking.
    for (int side : {0, 1}) {
        ReportInput in = all;
        in.choice = side;
        const Totals d = totals(day, in, 7), m = totals(month, in, 7);
        // Comparing the maps also compares their keys, so a group found on one page only fails,
        // even if the grand totals agree.
        EXPECT_EQ(d, m);
        EXPECT_EQ(totals(month, in, 4), totals(year, in, 4));
        for (const auto &[k, v] : d)
            net += v.second.toDouble();
        // The same daily page limited to audited bills gives the figure for the profit pages,
        // which leave drafts out.
        for (const auto &[k, v] : totals(day, with(in, day, QStringLiteral("btnSh"), QStringLiteral("已审核")), 7))
            netAudited += v.second.toDouble();
    }
    const ReportDef rank = ReportPages::byClass(QStringLiteral("TfrmCustomSale"));
    // The net was added up in doubles and the ranking in Money, hence a small tolerance instead of
    // equality.
    EXPECT_NEAR(sumOf(run(rank, all), QStringLiteral("销售额")), net, 1e-6);
    EXPECT_NEAR(sumOf(run(rank, with(all, rank, QStringLiteral("btnSh"), QStringLiteral("已审核"))), QStringLiteral("销售额")),
                netAudited, 1e-6);
    for (const char *cls : {"TfrmCountSpCos", "TfrmCountCustomCos", "TfrmCountEmpCos"}) {
        const ReportDef p = ReportPages::byClass(QString::fromLatin1(cls));
        EXPECT_NEAR(sumOf(run(p, all), QStringLiteral("SXSumMoney")), netAudited, 1e-6) << cls;
    }
    // June of two years are two months, never one.
    const Totals m = totals(month, all, 7);
    // If the period held the month without its year, June 2024 and June 2025 would fall into one
    // row and at least one of these keys would be missing.
    bool june2024 = false, june2025 = false;
    for (const auto &[k, v] : m) {
        june2024 |= std::get<1>(k) == QLatin1String("2024-06");
        june2025 |= std::get<1>(k) == QLatin1String("2025-06");
    }
    EXPECT_TRUE(june2024 && june2025);
}

// With a first screen of a few bills, the period and profit pages read their first keys in a
// part of their own: the same rows as the one statement, on SQLite in the same order, handlers
// without a name (NULL keys) included.
TEST_P(ReportsTest, PagesReadInPartsGiveTheRowsOfTheWhole)
{
    ReportMix::generate(con());
    // Cells are read by the names given, so both sets are compared over the same columns in the
    // same order. NULL is written out to keep it apart from an empty text.
    auto rowsOf = [](const db::DataSet &ds, const QStringList &fields) {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList cells;
            for (const QString &f : fields) {
                const QVariant v = ds.Value(r, f);
                // Amounts go through Money so that they compare by value, not by the type or
                // number of decimals in which each read returned them.
                const bool money = f.contains(QStringLiteral("金额")) || !f.compare(QLatin1String("SXSumMoney"), Qt::CaseInsensitive)
                                || !f.compare(QLatin1String("AvgPrice"), Qt::CaseInsensitive);
                cells << (v.isNull() ? QStringLiteral("NULL") : money ? db::Money::fromVariant(v).toString() : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const bool sqlite = con().engine() == db::Engine::SQLite;
    for (const char *cls : {"TfrmDaySale", "TfrmMonthSale", "TfrmYearSale", "TfrmCountSpCos", "TfrmCountCustomCos",
                            "TfrmCountEmpCos"}) {
        const ReportDef def = ReportPages::byClass(QString::fromLatin1(cls));
        for (int side : {0, 1}) {
            // Only the period sales pages have a second side; for the profit pages the second pass
            // would test nothing new.
            if (side == 1 && def.kind != ReportDef::PeriodSales)
                continue;
            const ReportInput in = range(QDate(2024, 1, 1), QDate(2025, 12, 31), 1, side);
            // The reference is the page's single statement, run directly with its own binds and
            // without going through runReport.
            const Statement st = buildStatement(def, in, con());
            db::DataSet whole(&con());
            whole.setCommandText(st.sql);
            for (const auto &[name, value] : st.binds)
                whole.bind(name, value);
            whole.Open();
            QStringList expected = rowsOf(whole, whole.FieldNames());
            // More than five rows are needed, or a first screen of five would already hold the
            // whole list.
            ASSERT_GT(expected.size(), 5) << cls;
            // Set only now, after the reference has been read, so the small first screen affects
            // nothing but the page's own run.
            const SmallFirstScreen fewBills(5);
            db::DataSet &parts = run(def, in);
            // The rest must be in before comparing; otherwise only the rows read so far would be
            // seen.
            parts.FetchAll();
            // The :cutFirst bind shows that the page really was read in parts. Without this check
            // a page read whole would match the reference and prove nothing.
            EXPECT_TRUE(parts.commandText().contains(QLatin1String(":cutFirst"))) << cls;
            QStringList got = rowsOf(parts, whole.FieldNames());
            // The order is only held to on SQLite. On the other engine both lists are sorted
            // first, which still catches missing, extra and doubled rows.
            if (!sqlite) {
                expected.sort();
                got.sort();
            }
            EXPECT_EQ(got, expected) << cls << " side " << side;
        }
    }
}

// Every page's rows, figures and order as one read on the connection gives them, whichever way
// the rest of a list read in parts comes: from a session of its own on the event loop or at
// once for what needs the whole, or on the connection itself inside a transaction.
TEST_P(ReportsTest, EveryPageReadInPartsGivesTheRowsOfOneReadOnTheConnection)
{
    ReportMix::generate(con());
    const SmallFirstScreen fewRows(3);
    // Each cell includes its type name, so a number that comes back as text from one of the ways
    // of reading fails even though both print alike.
    const auto rowsOf = [](const db::DataSet &ds) {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds.FieldCount(); ++c) {
                const QVariant v = ds.Value(r, c);
                cells << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const struct {
        const char *name;
        bool inTransaction;
        std::function<void(db::DataSet &)> rest;
    } ways[] = {
        {"on the event loop", false, [](db::DataSet &s) { QTest::qWaitFor([&s] { return !s.Reading(); }, 20000); }},
        {"at once", false, [](db::DataSet &s) { s.FetchAll(); }},
        {"on the connection in a transaction", true, [](db::DataSet &s) { s.FetchAll(); }},
    };
    const ReportInput in = range(QDate(2024, 1, 1), QDate(2025, 12, 31));
    int partly = 0;
    for (const ReportDef &def : ReportPages::all()) {
        SCOPED_TRACE(def.className.toStdString());
        db::DataSet &set = static_cast<TdmDataSets &>(*dm).*(def.dataSet);
        // The first read is whole and on the connection; its rows are the reference for the three
        // ways that follow.
        set.setReadInChunks(false);
        runReport(def, in, con(), set);
        const QStringList expected = rowsOf(set);
        set.setReadInChunks(true);
        for (const auto &way : ways) {
            // Declared outside the if so that the transaction stays open over both the first
            // screen and the rest, until this turn of the loop ends.
            std::optional<db::Transaction> t;
            if (way.inTransaction)
                t.emplace(con());
            runReport(def, in, con(), set);
            // Must be asked before the rest is fetched, since afterwards Reading() is false in
            // each case.
            partly += set.Reading() ? 1 : 0;
            way.rest(set);
            EXPECT_FALSE(set.Reading()) << way.name;
            EXPECT_EQ(rowsOf(set), expected) << way.name;
        }
        // The set outlives this test's use of it, so it is closed and chunked reading is switched
        // off again before the next page.
        set.Close();
        set.setReadInChunks(false);
    }
    // Short lists fit on the first screen and have no rest. This makes sure that enough runs
    // really had one, so the comparisons above are not all between whole reads.
    EXPECT_GT(partly, 20) << "pages whose rest was read after their first screen";
}

// The quantity is netted before it is valued: A1 sells 1 and takes back 3, at 50 each, giving −2
// pieces and −100.00. The draft of 100 pieces would swamp these figures if it were counted.
TEST_P(ReportsTest, ProfitValuesTheNetQuantityAtTheCurrentCostOnce)
{
    ReportMix::goods(con(), QStringLiteral("A1"), 1);
    ReportMix::goods(con(), QStringLiteral("A2"), 1);
    ReportMix::cost(con(), 1, QStringLiteral("A1"), 30);
    const QDateTime d(QDate(2025, 3, 3), QTime(0, 0));
    // Net −2 pieces for −100.00 of A1: −100 − (−2 × 30) = −40. A2 has no cost row: profit = amount.
    ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX1"), d, QStringLiteral("K1"), QStringLiteral("张三"), 1,
                             true, {{QStringLiteral("A1"), 1, 50}, {QStringLiteral("A2"), 2, 7}}});
    ReportMix::store(con(), {QStringLiteral("SXTH"), QStringLiteral("ST1"), d, QStringLiteral("K1"), QStringLiteral("张三"), 1,
                             true, {{QStringLiteral("A1"), 3, 50}}});
    ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX2"), d, QStringLiteral("K1"), QStringLiteral("张三"), 1,
                             false, {{QStringLiteral("A1"), 100, 50}}});   // a draft never counts
    const ReportDef p = ReportPages::byClass(QStringLiteral("TfrmCountSpCos"));
    db::DataSet &ds = run(p, range(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    ASSERT_EQ(ds.RecordCount(), 2);
    // Locate also moves to the row it finds, and the AsFloat calls after it read that row, so it
    // has to succeed first.
    ASSERT_TRUE(ds.Locate(QStringLiteral("SpCode"), QStringLiteral("A1")));
    EXPECT_DOUBLE_EQ(ds.AsFloat(QStringLiteral("SXSumQty")), -2);
    EXPECT_DOUBLE_EQ(ds.AsFloat(QStringLiteral("SXSumMoney")), -100);
    EXPECT_DOUBLE_EQ(ds.AsFloat(QStringLiteral("AvgPrice")), 30);
    EXPECT_DOUBLE_EQ(ds.AsFloat(QStringLiteral("SpLr")), -40);
    ASSERT_TRUE(ds.Locate(QStringLiteral("SpCode"), QStringLiteral("A2")));
    // Without a cost row the cost shows as 0, so the profit of A2 is its full amount, 2 × 7 = 14.
    EXPECT_DOUBLE_EQ(ds.AsFloat(QStringLiteral("AvgPrice")), 0);
    EXPECT_DOUBLE_EQ(ds.AsFloat(QStringLiteral("SpLr")), 14);
    // A warehouse text that is no id is refused with its reason; the table is left empty.
    EXPECT_THROW(run(p, with(range(QDate(2025, 3, 1), QDate(2025, 3, 31)), p, QStringLiteral("btnCk"), QStringLiteral("x)总仓"))),
                 db::DbError);
    // ds is the same set the refused run was given, so this sees the state that run left: open,
    // with the earlier two rows gone.
    EXPECT_TRUE(ds.Active() && ds.IsEmpty());
}

// K1 has an audited and a draft bill and must get two rows. K2 nets 10 × 100 − 2 × 100 = 800 for 8
// pieces, although the return is of other goods. K3 has only a return and so goes negative, to −1
// and −60.
TEST_P(ReportsTest, RankingKeepsStatesApartAndNetsReturns)
{
    for (const char *c : {"A1", "A2"})
        ReportMix::goods(con(), QString::fromLatin1(c), 1);
    const QDateTime d(QDate(2025, 3, 3), QTime(0, 0));
    ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX1"), d, QStringLiteral("K1"), {}, 1, true, {{QStringLiteral("A1"), 10, 100}}});
    ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX2"), d, QStringLiteral("K1"), {}, 1, false, {{QStringLiteral("A1"), 5, 100}}});
    ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX3"), d, QStringLiteral("K2"), {}, 1, true, {{QStringLiteral("A1"), 10, 100}}});
    ReportMix::store(con(), {QStringLiteral("SXTH"), QStringLiteral("ST1"), d, QStringLiteral("K2"), {}, 1, true, {{QStringLiteral("A2"), 2, 100}}});
    ReportMix::store(con(), {QStringLiteral("SXTH"), QStringLiteral("ST2"), d, QStringLiteral("K3"), {}, 1, true, {{QStringLiteral("A2"), 1, 60}}});
    const ReportDef rank = ReportPages::byClass(QStringLiteral("TfrmCustomSale"));
    db::DataSet &ds = run(rank, range(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    // Keyed by customer and state, so the comparison does not depend on the order in which the
    // ranking lists its rows.
    std::map<std::pair<QString, QString>, std::pair<double, double>> rows;
    for (int r = 0; r < ds.RecordCount(); ++r)
        rows[{ds.Value(r, QStringLiteral("客户简码")).toString(), ds.Value(r, QStringLiteral("审核状态")).toString()}] = {
            ds.Value(r, QStringLiteral("销售量")).toDouble(), db::Money::fromVariant(ds.Value(r, QStringLiteral("销售额"))).toDouble()};
    const std::map<std::pair<QString, QString>, std::pair<double, double>> expected = {
        {{QStringLiteral("K1"), QStringLiteral("已审核")}, {10, 1000}},
        {{QStringLiteral("K1"), QStringLiteral("未审核")}, {5, 500}},
        {{QStringLiteral("K2"), QStringLiteral("已审核")}, {8, 800}},
        {{QStringLiteral("K3"), QStringLiteral("已审核")}, {-1, -60}}};
    EXPECT_EQ(rows, expected);
    // K1's draft is the only unaudited bill, so one row is left.
    EXPECT_EQ(run(rank, with(range(QDate(2025, 3, 1), QDate(2025, 3, 31)), rank, QStringLiteral("btnSh"), QStringLiteral("未审核")))
                  .RecordCount(), 1);
}

// Typed texts reach the statement as values; nothing a page runs writes.
TEST_P(ReportsTest, FiltersTakeTextLiterallyAndPagesOnlyRead)
{
    ReportMix::goods(con(), QStringLiteral("A1"), 1);
    const QDateTime d(QDate(2025, 3, 31), QTime(23, 59, 59));
    // Each bill has one line with known goods and one without, so three bills give three rows, not
    // six. The handler names hold a quote and a wildcard to show whether typed text is taken as it
    // stands.
    for (const auto &[code, man] : {std::pair{"SX1", "O'Neil"}, std::pair{"SX2", "%"}, std::pair{"SX3", "张三"}})
        ReportMix::store(con(), {QStringLiteral("SXCH"), QString::fromLatin1(code), d, QStringLiteral("K1"), QString::fromUtf8(man),
                                 1, true, {{QStringLiteral("A1"), 1, 5}, {QStringLiteral("NOGOODS"), 1, 5}}});
    const ReportDef def = ReportPages::byClass(QStringLiteral("TfrmSXCHDetail"));
    const ReportInput march = range(QDate(2025, 3, 1), QDate(2025, 3, 31));
    // As a pattern "%" would match all three handlers and "_" would stand for any one character;
    // taken literally they find one bill and none. An empty value sets no filter.
    const struct { const char *check, *value; int rows; } cases[] = {
        {"btnMan", "O'Neil", 1}, {"btnMan", "%", 1}, {"btnMan", "_", 0},
        {"btnUnit", "K1)单位K1", 3}, {"btnUnit", "K1", 0},            // no ")" gives no code
        {"btnSpName", "货品A1", 3}, {"btnDHState", "未到货", 3},      // a filter the page lacks adds nothing
        {"btnUnit", "", 3}};
    const int before = count(QStringLiteral("SXCH")) + count(QStringLiteral("SXCH_2")) + count(QStringLiteral("StockInfo"));
    for (const auto &c : cases)
        EXPECT_EQ(run(def, with(march, def, QString::fromLatin1(c.check), QString::fromUtf8(c.value))).RecordCount(), c.rows)
            << c.check << " " << c.value;
    // Lines without their goods row are never listed; the end day counts to its last second.
    EXPECT_EQ(run(def, march).RecordCount(), 3);
    // A range whose end lies before its start gives an empty list, not an error.
    EXPECT_EQ(run(def, range(QDate(2025, 3, 31), QDate(2025, 3, 1))).RecordCount(), 0);
    // The part before ")" must be a whole number for the warehouse filter, so this text is refused
    // instead of reaching the statement.
    EXPECT_THROW(run(def, with(march, def, QStringLiteral("btnCK"), QStringLiteral("1 OR 1=1)x"))), db::DbError);
    // Runs all pages between the two counts, so a page that added or removed rows in the counted
    // tables would show.
    for (const ReportDef &p : ReportPages::all())
        run(p, march);
    EXPECT_EQ(count(QStringLiteral("SXCH")) + count(QStringLiteral("SXCH_2")) + count(QStringLiteral("StockInfo")), before);
}

// Receipts, fee and material bills take their texts literally as well; a department whose
// code part is no whole number is refused with its reason. Fee pages list drafts too.
TEST_P(ReportsTest, MoneyAndMaterialFiltersTakeTextLiterally)
{
    ReportMix::goods(con(), QStringLiteral("A1"), 1);
    const int depot = ReportMix::department(con(), QStringLiteral("车间"));
    const QDateTime d(QDate(2025, 3, 31), QTime(23, 59, 59));
    int n = 0;
    // Bill n has customer Kn and its own handler name. The third is a draft, which is why pages
    // that list audited bills only find two of them.
    for (const char *man : {"O'Neil", "%", "张三"}) {
        const QString name = QString::fromUtf8(man);
        ++n;
        for (const char *table : {"SXSK", "SRDJ", "LRCH"}) {
            ReportMix::Bill b{QString::fromLatin1(table), QStringLiteral("%1-%2").arg(QLatin1String(table)).arg(n), d,
                              QStringLiteral("K%1").arg(n), name, 1, n != 3, {}};
            // A fee bill's line is named after the handler, so the fee filter meets the same
            // awkward texts; the other bills need a real goods code.
            b.lines = {{QString::fromLatin1(table) == QLatin1String("SRDJ") ? name : QStringLiteral("A1"), 1, 5}};
            b.person = name;
            // The second bill goes to another department number, so that the department filter has
            // something to tell apart.
            b.depot = n == 2 ? depot + 1 : depot;
            if (b.table == QLatin1String("LRCH"))
                ReportMix::storeStock(con(), b);
            else
                ReportMix::storeMoney(con(), b);
        }
    }
    const ReportInput march = range(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const QString inDepot = QStringLiteral("%1)车间").arg(depot);
    // The fee page finds the draft by 张三 and gives all three bills for a customer filter it does
    // not have. The last case puts blanks around the department number, which must still be read
    // as that number.
    const struct { const char *page, *check; QString value; int rows; } cases[] = {
        {"TfrmSXSKDetail", "btnMan", QStringLiteral("O'Neil"), 1}, {"TfrmSXSKDetail", "btnMan", QStringLiteral("%"), 1},
        {"TfrmSXSKDetail", "btnUnit", QStringLiteral("K1)单位K1"), 1}, {"TfrmSXSKDetail", "btnUnit", QStringLiteral("K1"), 0},
        {"TfrmSXSKDetail", "btnSpCode", QStringLiteral("A1"), 2},    // a filter the page lacks adds nothing
        {"TfrmSRDJDetail", "btnFee", QStringLiteral("O'Neil"), 1}, {"TfrmSRDJDetail", "btnFee", QStringLiteral("%"), 1},
        {"TfrmSRDJDetail", "btnFee", QStringLiteral("_"), 0}, {"TfrmSRDJDetail", "btnMan", QStringLiteral("张三"), 1},
        {"TfrmSRDJDetail", "btnUnit", QStringLiteral("K1)单位K1"), 3},
        {"TfrmLRCHDetail", "btnLRMan", QStringLiteral("O'Neil"), 1}, {"TfrmLRCHDetail", "btnLRMan", QStringLiteral("%"), 1},
        {"TfrmLRCHDetail", "btnMan", QStringLiteral("%"), 1}, {"TfrmLRCHDetail", "btnLRDepot", inDepot, 1},
        {"TfrmLRCHDetail", "btnLRDepot", QStringLiteral(" %1 )").arg(depot + 1), 1}};
    const int before = count(QStringLiteral("SXSK_2")) + count(QStringLiteral("SRDJ_2")) + count(QStringLiteral("LRCH_2"));
    for (const auto &c : cases) {
        const ReportDef def = ReportPages::byClass(QString::fromLatin1(c.page));
        EXPECT_EQ(run(def, with(march, def, QString::fromLatin1(c.check), c.value)).RecordCount(), c.rows)
            << c.page << " " << c.check << " " << c.value.toStdString();
    }
    const ReportDef material = ReportPages::byClass(QStringLiteral("TfrmLRCHDetail"));
    // Only a whole number before ")" is accepted: letters, trailing SQL and a fraction must each
    // be refused.
    for (const char *bad : {"x)车间", "1 OR 1=1)x", "1.5)车间"})
        EXPECT_THROW(run(material, with(march, material, QStringLiteral("btnLRDepot"), QString::fromUtf8(bad))), db::DbError) << bad;
    // The handler grouping of material bills is the taker, as stored.
    const ReportDef stats = ReportPages::byClass(QStringLiteral("TfrmLRCHCount"));
    ReportInput byPerson = march;
    byPerson.choice = 1;
    db::DataSet &people = run(stats, byPerson);
    EXPECT_TRUE(people.Locate(QStringLiteral("经手人"), QStringLiteral("O'Neil")));
    // The two audited bills have different takers, and the draft's taker does not appear.
    EXPECT_EQ(people.RecordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("SXSK_2")) + count(QStringLiteral("SRDJ_2")) + count(QStringLiteral("LRCH_2")), before);
}

// Tests written with TEST_P run only once they are instantiated; this runs each of them on both
// engines.
INSTANTIATE_BOTH_ENGINES(ReportsTest);

TEST(ReportCalendar, ProfitAndPresetCases)
{
    // The first case is 100 − 3 × 25.1234 = 24.6298. The last fixes the rounding: with four
    // decimals 0.3333 × 3 = 0.9999 leaves 9.0001, where unrounded numbers would give 9.00001.
    const struct { double amount, qty, cost, profit; } profits[] = {
        {100, 3, 25.1234, 24.6298}, {-100, -2, 30, -40}, {50, 0, 12, 50}, {10, 0.33333, 3, 9.0001}};
    for (const auto &p : profits)
        EXPECT_EQ(profitOf(db::Money::fromDouble(p.amount), p.qty, db::Money::fromDouble(p.cost)), db::Money::fromDouble(p.profit))
            << p.amount << " " << p.qty << " " << p.cost;
    // The 近 presets count back from today's month and include it, so six months from January 2025
    // begin in August 2024. 上月 and 下月 start from the end date shown instead: with January 2025
    // shown, the previous month is December 2024 even though today is in June.
    const struct { const char *item; QDate today, shownEnd, from, to; } months[] = {
        {"近2月", {2025, 1, 20}, {2025, 1, 31}, {2024, 12, 1}, {2025, 1, 31}},
        {"近6月", {2025, 1, 20}, {2025, 1, 31}, {2024, 8, 1}, {2025, 1, 31}},
        {"近6月", {2025, 5, 15}, {2025, 5, 31}, {2024, 12, 1}, {2025, 5, 31}},
        {"近6月", {2025, 6, 15}, {2025, 6, 30}, {2025, 1, 1}, {2025, 6, 30}},
        {"上月", {2025, 6, 15}, {2025, 1, 31}, {2024, 12, 1}, {2024, 12, 31}},
        {"下月", {2025, 6, 15}, {2025, 12, 31}, {2026, 1, 1}, {2026, 1, 31}},
        {"下半年", {2025, 6, 15}, {2025, 6, 30}, {2025, 7, 1}, {2025, 12, 31}},
        {"上半年", {2025, 6, 15}, {2025, 6, 30}, {2025, 1, 1}, {2025, 6, 30}}};
    for (const auto &m : months) {
        QDate from, to;
        // The result tells whether the item is a known preset. Stopping here avoids comparing
        // dates that were not set.
        ASSERT_TRUE(monthPreset(QString::fromUtf8(m.item), m.today, m.shownEnd, &from, &to)) << m.item;
        EXPECT_EQ(from, m.from) << m.item;
        EXPECT_EQ(to, m.to) << m.item;
    }
    // The current year counts as one of the years, so 近6年 in 2025 starts at 2025 − 5 = 2020. The
    // end is the last day of the year, not today.
    const struct { const char *item; QDate from, to; } years[] = {
        {"今年", {2025, 1, 1}, {2025, 12, 31}}, {"去年", {2024, 1, 1}, {2024, 12, 31}},
        {"近6年", {2020, 1, 1}, {2025, 12, 31}}, {"近10年", {2016, 1, 1}, {2025, 12, 31}}};
    for (const auto &y : years) {
        QDate from, to;
        ASSERT_TRUE(yearPreset(QString::fromUtf8(y.item), QDate(2025, 6, 15), &from, &to)) << y.item;
        EXPECT_EQ(from, y.from);
        EXPECT_EQ(to, y.to);
    }
}

} // namespace
