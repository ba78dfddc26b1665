// The monthly sales page and the goods profit page over 1,000,000 delivery lines (24 months,
// 3 warehouses, 2,000 goods), against the same grouped sums read through the engine's own
// client library, on SQLite and (when VARNEL_PG_* name a server) on PostgreSQL.
// Prints "ratio monthly-sales ENGINE: R" and "ratio goods-profit ENGINE: R".
//   bench_reports [lines]
#include "bench/BenchMain.h"
#include "core/data/TdmDataSets.h"
#include "core/report/ReportDef.h"
#include "reports/ReportPages.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// A bill count is the line count divided by this, rounded down: 1,000,000 lines make 50,000 bills,
// and an argument of 19 makes none.
constexpr int LinesPerBill = 20;

// Bills, lines, goods and costs made by the engine itself (not measured).
void generate(db::Connection &c, int lines)
{
    // An SQL expression for a bill's date, put into the SXCH insert below. The year the pages ask
    // for is 366 of these 730 days, so the date filter has rows to reject.
    const QString day = seriesDay(c, QStringLiteral("2024-01-01"), QStringLiteral("10:00:00"), 730);
    const int bills = lines / LinesPerBill;
    db::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) ") + series(2000)
           + QStringLiteral("SELECT 'G' || i, 'N' || i FROM n"));
    // Every i divisible by 17 is skipped, so some goods have no stock row in a warehouse and the
    // cost join meets missing rows. For i = 4007: warehouse 4007 / 2000 + 1 = 3, goods G7, cost
    // 1.25 + 4007 % 13 = 4.25.
    c.exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) ") + series(6000)
           + QStringLiteral("SELECT i / 2000 + 1, 'G' || (i % 2000), 'N' || (i % 2000), 100, 1.25 + (i % 13) FROM n WHERE i % 17 <> 0"));
    // One bill in five is stored unaudited, which the profit statement leaves out and the monthly
    // one counts. The header totals stay 0 because the floors sum the lines. The arg call binds to
    // the last literal alone.
    c.exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, CKid, UnitCode, TheUnit, SXMan, IsSH, BillMoney, BillQty) ")
           + series(bills)
           + QStringLiteral("SELECT 'SX' || i, %1, i % 3 + 1, 'K' || (i % 50), 'C' || (i % 50), 'E' || (i % 7), "
                            "(i % 5) <> 0, 0, 0 FROM n").arg(day));
    c.exec(QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpKg, SpColor, SpDw, SpQty, SpPrice, JK, "
                          "JKPrice, SpMoney) ") + series(bills * LinesPerBill)
           + QStringLiteral("SELECT 'SX' || (i / %1), i % %1 + 1, 'G' || (i % 2000), 'N' || (i % 2000), '', '', 'P', "
                            "i % 7 + 1, 2.5, 1, 2.5, (i % 7 + 1) * 2.5 FROM n").arg(LinesPerBill));
    t.commit();
    // Gathers planner statistics once the rows are in, so that pages and floors are both planned
    // for the loaded sizes.
    c.exec(QStringLiteral("ANALYZE"));
}

// The floors' statements: what the pages ask, written by hand.
QByteArray monthlyFloor(bool lite)
{
    // The month as text, such as 2024-03: the first seven characters of SQLite's stored date text,
    // a formatted date on PostgreSQL.
    const QByteArray key = lite ? "substr(a.dDate, 1, 7)" : "to_char(a.dDate, 'YYYY-MM')";
    // The quantity sum is column 7 and the amount sum column 8, counted from 0; run passes these
    // numbers to the floor, so a change to the column list must change them too. The open upper
    // bound takes in all of 31 December, whatever the time of day.
    return "SELECT a.CKID, " + key + ", b.SpCode, b.SpName, b.SpKg, b.SpColor, b.SpDW, SUM(b.SpQty), SUM(b.SpMoney) "
           "FROM SXCH a INNER JOIN SXCH_2 b ON a.BillCode = b.BillCode WHERE a.dDate >= '2024-01-01' AND a.dDate < '2025-01-01' "
           "GROUP BY a.CKID, " + key + ", b.SpCode, b.SpName, b.SpKg, b.SpDW, b.SpColor";
}

// Sums the lines per warehouse and goods first and joins the stock cost afterwards, so the cost is
// looked up once per group rather than once per line. The LEFT JOIN keeps groups without a stock
// row, with a null cost. Quantity, amount and cost are columns 5, 6 and 7.
QByteArray profitFloor(bool lite)
{
    // PostgreSQL does not compare a boolean column with the integer 1, so each engine gets its own
    // literal.
    const QByteArray yes = lite ? "1" : "TRUE";
    return "SELECT g.CKID, g.SpCode, g.SpName, g.SpKg, g.SpDW, g.q, g.m, s.SpMoney FROM (SELECT a.CKID, b.SpCode, b.SpName, "
           "b.SpKg, b.SpDW, SUM(b.SpQty) AS q, SUM(b.SpMoney) AS m FROM SXCH a INNER JOIN SXCH_2 b ON a.BillCode = b.BillCode "
           "WHERE a.IsSH = " + yes + " AND a.dDate >= '2024-01-01' AND a.dDate < '2025-01-01' "
           "GROUP BY a.CKID, b.SpCode, b.SpName, b.SpKg, b.SpDW) g LEFT JOIN StockInfo s ON s.StockID = g.CKID AND s.SpCode = g.SpCode";
}

// Reads every row the way a grid footer needs it: texts kept, numbers summed.
double sqliteFloor(const QString &file, const QByteArray &sql, int qtyCol, int moneyCol, int costCol)
{
    // Each call opens its own connection, so the time measured for the floor includes opening,
    // preparing and closing.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    double total = 0;
    std::vector<QString> keep;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The text columns are converted and stored although nothing reads them afterwards: that
        // work belongs to the cost being compared.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            if (i != qtyCol && i != moneyCol && i != costCol)
                keep.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
        const double q = sqlite3_column_double(st, qtyCol), m = sqlite3_column_double(st, moneyCol);
        // A negative costCol means there is no cost column, and the total is quantity plus amount.
        // Otherwise it is profit: quantity 4, amount 10 and cost 2.25 add 10 - 9 = 1. A null cost
        // reads as 0, so the whole amount counts as profit.
        total += costCol < 0 ? q + m : m - q * sqlite3_column_double(st, costCol);
    }
    // The statement goes first, because sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return total;
}

// The PostgreSQL twin of sqliteFloor, with the same column arguments and the same total. PQexec
// brings the whole result into memory before the first row is read.
double pgFloor(const db::ConnectParams &p, const QByteArray &sql, int qtyCol, int moneyCol, int costCol)
{
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                .arg(p.host).arg(p.port).arg(p.user, p.password, p.database).toUtf8();
    PGconn *pg = PQconnectdb(info.constData());
    PGresult *r = PQexec(pg, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw db::DbError(QString::fromUtf8(PQerrorMessage(pg)));
    double total = 0;
    std::vector<QString> keep;
    for (int row = 0; row < PQntuples(r); ++row) {
        for (int i = 0; i < PQnfields(r); ++i)
            if (i != qtyCol && i != moneyCol && i != costCol)
                keep.push_back(QString::fromUtf8(PQgetvalue(r, row, i)));
        // Values arrive as text and are parsed here; a null arrives as an empty string, which atof
        // turns into 0, as in sqliteFloor.
        const double q = std::atof(PQgetvalue(r, row, qtyCol)), m = std::atof(PQgetvalue(r, row, moneyCol));
        total += costCol < 0 ? q + m : m - q * std::atof(PQgetvalue(r, row, costCol));
    }
    PQclear(r);
    PQfinish(pg);
    return total;
}

// Fills the database, then times each page against its floor on the same rows. The floor is passed
// in as a function so that this code need not know which client library runs it.
void run(const char *engine, db::Connection &c, int lines, const std::function<double(const QByteArray &, int, int, int)> &floor)
{
    generate(c, lines);
    const bool lite = c.engine() == db::Engine::SQLite;
    TdmDataSets sets(&c);
    report::ReportInput year;
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    const report::ReportDef month = ReportPages::byClass(QStringLiteral("TfrmMonthSale"));
    const report::ReportDef profit = ReportPages::byClass(QStringLiteral("TfrmCountSpCos"));
    // Both sums are printed next to each other so that a reader can see whether page and floor
    // reached the same figure; the code does not compare them.
    double ourSum = 0, floorSum = 0;
    const double ours = best(3, [&] {
        report::runReport(month, year, c, sets.dsQryMonthSale);
        // Reading the footers is timed with the report, since the floor also adds up its rows
        // while reading them.
        ourSum = footerSums(sets.dsQryMonthSale, {QStringLiteral("总销售数量"), QStringLiteral("总销售金额")});
    });
    const double raw = best(3, [&] { floorSum = floor(monthlyFloor(lite), 7, 8, -1); });
    std::printf("%-10s monthly sales, %d rows over %d lines: %.3f s, raw %.3f s (sums %.2f / %.2f)\n", engine,
                sets.dsQryMonthSale.RecordCount(), lines, ours, raw, ourSum, floorSum);
    printRatio("monthly-sales", engine, ours, raw);
    const double oursP = best(3, [&] {
        report::runReport(profit, year, c, sets.dsQryLR);
        ourSum = footerSums(sets.dsQryLR, {QStringLiteral("SpLr")});
    });
    const double rawP = best(3, [&] { floorSum = floor(profitFloor(lite), 5, 6, 7); });
    std::printf("%-10s goods profit, %d rows: %.3f s, raw %.3f s (profit %.2f / %.2f)\n", engine, sets.dsQryLR.RecordCount(),
                oursP, rawP, ourSum, floorSum);
    printRatio("goods-profit", engine, oursP, rawP);
}

} // namespace

int main(int argc, char **argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_reports"), .now = QDateTime(QDate(2025, 1, 15), QTime(9, 0))},
                    [&](const char *engine, db::Connection &c) {
                        const db::ConnectParams p = c.params();
                        // Captures p by reference, which holds because run finishes before p
                        // leaves scope.
                        run(engine, c, lines, [&](const QByteArray &sql, int q, int m, int k) {
                            return p.engine == db::Engine::SQLite ? sqliteFloor(p.file, sql, q, m, k) : pgFloor(p, sql, q, m, k);
                        });
                    });
}
