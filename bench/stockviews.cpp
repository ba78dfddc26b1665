// The in/out/balance summary and the stock recount over 1,000,000 bill lines of every stock
// leg the bill types declare (10% drafts, 2,000 goods, 5 warehouses, one year; the period
// covers it all), each beside the floor of its engine in the same run: per leg, the plain
// grouped sum of quantity and amount per warehouse and goods through the engine's own C
// interface (SQLite's C API, libpq), every row read. SQLite and, when VARNEL_PG_* name a
// server, PostgreSQL. Prints "ratio stock_summary ENGINE: R" and "ratio stock_recount ENGINE: R".
//   bench_stockviews [lines]
#include "bench/BenchMain.h"
#include "core/bill/BillTypes.h"
#include "core/bill/StockMovement.h"
#include "platform/db/Batch.h"
#include "warehouse/StockTools.h"

#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>

namespace {

// Goods times Warehouses is also the number of StockInfo rows fill adds: 5 * 2,000 = 10,000.
const int Goods = 2000, Warehouses = 5, LinesPerBill = 10;

// Writes the bills: each bill type gets its share of the lines, spread over the year.
void fill(db::Connection &c, int lines)
{
    // Only bill types with at least one stock leg take part, since the others move no stock; they
    // are left out of the division of the lines further down too.
    const std::vector<BillDef> defs = [] {
        std::vector<BillDef> out;
        for (const BillDef &d : BillTypes::all())
            if (!d.stockLegs.empty())
                out.push_back(d);
        return out;
    }();
    db::Transaction t(c);
    for (int w = 1; w <= Warehouses; ++w)
        c.exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"), {{":i", w}, {":n", QStringLiteral("仓库%1").arg(w)}});
    {
        db::Batch stock(c, QStringLiteral("StockInfo"), {"StockID", "SpCode", "SpName", "SpCount", "SpMoney"});
        for (int w = 1; w <= Warehouses; ++w)
            for (int g = 0; g < Goods; ++g)
                stock.add({w, QStringLiteral("SP%1").arg(g), QStringLiteral("货品%1").arg(g), 0.0, db::Money::fromInt(1).toVariant()});
        stock.finish();
    }
    // Whole-number division twice over: 1,000,000 lines make 100,000 bills, which are then split
    // evenly among the types. What doesn't divide is dropped, so the rows written can fall a
    // little short of the number asked for.
    const int bills = lines / LinesPerBill;
    for (const BillDef &d : defs) {
        // Both lists start with the columns that every bill has; the legs below add theirs. The
        // lists also fix the order of the values, because each row is built by walking them.
        QStringList hcols = {"BillCode", "dDate", "IsSH", "InputDate"}, lcols = {"BillCode", "SH"};
        bool header = false, line = false;
        for (const StockLeg &leg : d.stockLegs) {
            // A leg read from the header has its goods, quantity and amount there, so a type can
            // need goods columns in both tables.
            QStringList &goods = leg.fromHeader ? hcols : lcols;
            (leg.fromHeader ? header : line) = true;
            // Two legs of one type may share columns. The check ignores case because SQL does so
            // with unquoted names, and an INSERT that lists a column twice is refused.
            for (const QString &col : {QStringLiteral("SpCode"), QStringLiteral("SpName"), leg.qtyColumn, leg.amountColumn})
                if (!goods.contains(col, Qt::CaseInsensitive))
                    goods << col;
            // The warehouse goes to the lines only if the leg itself is read from the lines and
            // says so; otherwise it belongs in the header, even where the goods are in the lines.
            QStringList &wh = leg.warehouseFromLine && !leg.fromHeader ? lcols : hcols;
            if (!wh.contains(leg.warehouseColumn, Qt::CaseInsensitive))
                wh << leg.warehouseColumn;
        }
        db::Batch h(c, d.table, hcols), l(c, d.linesTable(), lcols);
        const int mine = bills / int(defs.size());
        for (int b = 0; b < mine; ++b) {
            // Table name and counter make the code unique within its type, and the same code on
            // header and lines ties them together.
            const QString code = QStringLiteral("%1.%2").arg(d.table).arg(b);
            // 2024 is a leap year, so offsets 0 to 365 run from 1 January to 31 December and no
            // bill falls outside the measured period.
            const QDateTime day(QDate(2024, 1, 1).addDays(b % 366), QTime(0, 0));
            // Picks a value by column name, and the order of the tests matters: fixed names come
            // first, then the warehouse columns by the letters CK, then the quantity. Whatever is
            // left is filled as an amount.
            auto value = [&](const QString &col, int n) -> QVariant {
                if (col == QLatin1String("BillCode"))
                    return code;
                if (col == QLatin1String("SH"))
                    return n + 1;
                if (col == QLatin1String("dDate") || col == QLatin1String("InputDate"))
                    return day;
                // Bills 0, 10, 20 and so on are the drafts.
                if (col == QLatin1String("IsSH"))
                    return b % 10 != 0;
                if (col == QLatin1String("SpCode"))
                    return QStringLiteral("SP%1").arg((b * 7 + n * 131) % Goods);
                if (col == QLatin1String("SpName"))
                    return QStringLiteral("货品");
                // Gives 1 to 5, the IDs inserted into ZlCKInfo above.
                if (col.contains(QLatin1String("CK"), Qt::CaseInsensitive))
                    return 1 + (b + n) % Warehouses;
                if (col.compare(QLatin1String("SpQty"), Qt::CaseInsensitive) == 0)
                    return 1.0 + n % 3;
                return db::Money::fromRaw(12345 + n).toVariant();
            };
            QVariantList hv;
            for (const QString &col : hcols)
                hv << value(col, 0);
            h.add(hv);
            if (!line)
                continue;
            // A header-only bill type still writes its lines' share as more bills.
            for (int n = 0; n < LinesPerBill; ++n) {
                QVariantList lv;
                for (const QString &col : lcols)
                    lv << value(col, n);
                l.add(lv);
            }
        }
        h.finish();
        l.finish();
        (void)header;
    }
    t.commit();
}

// The floor's statements: one grouped sum per leg.
std::vector<std::string> floorSql(db::Engine e)
{
    std::vector<std::string> out;
    // PostgreSQL doesn't compare a boolean column with the integer 1, so each engine gets its own
    // literal.
    const QString yes = e == db::Engine::SQLite ? QStringLiteral("1") : QStringLiteral("TRUE");
    for (const Movement &m : StockMovement::legs()) {
        const QString g = m.leg.fromHeader ? QStringLiteral("H") : QStringLiteral("L");
        const QString wh = StockMovement::warehouseExpr(m.leg);
        // The column order (warehouse, goods, quantity, amount) is the one both floors read by
        // index. The end date is exclusive, so all of 31 December counts.
        out.push_back(QStringLiteral("SELECT %1, %2.SpCode, SUM(%2.%3), SUM(%2.%4)").arg(wh, g, m.leg.qtyColumn, m.leg.amountColumn)
                          .append(StockMovement::fromClause(m))
                          .append(QStringLiteral(" WHERE H.IsSH = %1 AND H.dDate >= '2024-01-01' AND H.dDate < '2025-01-01' GROUP BY %2, %3.SpCode")
                                      .arg(yes, wh, g))
                          .toStdString());
    }
    return out;
}

// Opens its own read-only connection to the file, so the filled data must be committed first. The
// clock starts after the opening and covers preparing, stepping and reading for all legs together.
double liteFloor(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    for (const std::string &sql : floorSql(db::Engine::SQLite)) {
        sqlite3_stmt *st = nullptr;
        // On failure st stays null: the step below then returns no row and finalizing does
        // nothing, so the other legs still run.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            (void)sqlite3_column_int(st, 0);
            (void)sqlite3_column_text(st, 1);
            (void)sqlite3_column_double(st, 2);
            (void)sqlite3_column_double(st, 3);
        }
        sqlite3_finalize(st);
    }
    const double s = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return s;
}

double pgFloor(const db::ConnectParams &p)
{
    // These byte arrays must stay alive until the connection is made, because values holds only
    // pointers into them.
    const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), dbname = p.database.toUtf8(),
                     user = p.user.toUtf8(), password = p.password.toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char *values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(), password.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    QElapsedTimer t;
    t.start();
    for (const std::string &sql : floorSql(db::Engine::PostgreSQL)) {
        // PQexec returns once the whole result is in memory, so the loop below adds only the cost
        // of reaching the values. A failed statement has no tuples and skips it.
        PGresult *r = PQexec(conn, sql.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "floor: %s\n", PQerrorMessage(conn));
        for (int i = 0; i < PQntuples(r); ++i)
            for (int j = 0; j < 4; ++j)
                (void)PQgetvalue(r, i, j);
        PQclear(r);
    }
    const double s = t.nsecsElapsed() / 1e9;
    PQfinish(conn);
    return s;
}

// The order counts: the floor and the summary read the stock before recount writes to it.
void measure(const char *engine, db::Connection &c, int lines, const std::function<double()> &floor)
{
    fill(c, lines);
    // Statistics as a set in use has them (the program has SQLite gather them at close).
    c.exec(QStringLiteral("ANALYZE"));
    const double floorTime = floor();
    StockMovement::Filter f;
    f.first = QDate(2024, 1, 1);
    f.last = QDate(2024, 12, 31);
    QElapsedTimer t;
    // Started before the SQL text is built, so building, binding and opening are all part of the
    // summary's time.
    t.start();
    db::DataSet ds;
    ds.setConnection(&c);
    db::Binds binds;
    ds.setCommandText(StockMovement::summarySql(f, binds));
    for (const auto &[n, v] : binds)
        ds.bind(n, v);
    ds.Open();
    const double summaryTime = t.nsecsElapsed() / 1e9;
    t.restart();
    const int changed = StockTools::recount(c);
    const double recountTime = t.nsecsElapsed() / 1e9;
    std::printf("%-10s %d lines: summary %.3f s (%d rows), recount %.3f s (%d rows written), floor %.3f s\n", engine,
                lines, summaryTime, ds.RecordCount(), recountTime, changed, floorTime);
    // Both ratios use the same floor, the sum over all legs. The recount also writes rows, which
    // the floor doesn't.
    printRatio("stock_summary", engine, summaryTime, floorTime);
    printRatio("stock_recount", engine, recountTime, floorTime);
}

} // namespace

int main(int argc, char **argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_stockviews"), .now = QDateTime(QDate(2024, 12, 31), QTime(9, 0))},
                    [lines](const char *engine, db::Connection &c) {
                        const db::ConnectParams p = c.params();
                        // The floor follows the engine of the connection handed in. Capturing p by
                        // reference works because measure calls the function before it returns.
                        measure(engine, c, lines, [&] { return p.engine == db::Engine::SQLite ? liteFloor(p.file) : pgFloor(p); });
                    });
}
