// Storage yardstick: bill-line-shaped rows inserted in one transaction, read back whole and
// summed by goods, each beside the raw floor of its engine in the same run (SQLite's C API;
// libpq one statement per row and in pipeline mode), on SQLite and, when VARNEL_PG_* name a
// server, on PostgreSQL. Prints "ratio NAME ENGINE: R", our time over the floor's.
//   bench_storage [rows]
#include "core/data/Schema.h"
#include "platform/db/Batch.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "bench/BenchServer.h"
#include "bench/RawClients.h"
#include "shell/AllTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Names the same eight columns in the same order as the raw inserts, so every path writes equal
// rows.
const QString InsertSql = QStringLiteral(
    "INSERT INTO BenchLines (BillCode, SH, SpCode, SpName, SpCount, SpPrice, SpMoney, IsSH)"
    " VALUES (:c, :sh, :sp, :n, :q, :p, :m, :s)");
// layerBatch gives its values by position, so a change of order here must be made there too.
const QStringList InsertColumns{QStringLiteral("BillCode"), QStringLiteral("SH"), QStringLiteral("SpCode"),
                                QStringLiteral("SpName"), QStringLiteral("SpCount"), QStringLiteral("SpPrice"),
                                QStringLiteral("SpMoney"), QStringLiteral("IsSH")};
// Shared by the layer and both floors, so all three fetch the same columns.
const char *const ReadSql = "SELECT * FROM BenchLines";
const QString SumSql = QStringLiteral("SELECT SpCode, SUM(SpCount) AS q, SUM(SpMoney) AS m FROM BenchLines"
                                      " WHERE IsSH = :yes GROUP BY SpCode");

// One row as the layer gets it and as the floors get it (text already UTF-8).
struct Line {
    QString code, sp, name;
    int sh;
    double qty;
    db::Money price, money;
    bool isSH;
    // Text forms made ahead of time, so the floors' clocks don't include the conversion. The raw
    // inserts bind pointers into these strings, so a Line must stay unchanged while it is being
    // written.
    std::string codeU, spU, nameU, qtyT, shT, priceT, moneyT;
};

std::vector<Line> makeLines(int rows)
{
    std::vector<Line> lines;
    lines.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        Line l;
        l.price = db::Money::fromRaw(10000 + (i % 977) * 13);
        l.qty = 1 + i % 7;
        l.money = l.price.mul(l.qty);
        // Ten rows in a row share a bill code. The remainder keeps the number within 1 to 99999,
        // so it fits five digits; codes start to repeat after 999,990 rows.
        l.code = QStringLiteral("SX.20261215-%1").arg(i / 10 % 99999 + 1, 5, 10, QLatin1Char('0'));
        l.sh = i % 10 + 1;
        l.sp = QStringLiteral("S%1").arg(i % 500, 5, 10, QLatin1Char('0'));
        l.name = QStringLiteral("商品%1").arg(i % 500);
        // Every third row. As 3 and 500 share no factor, all 500 goods occur among the marked rows
        // once there are 1,500 rows, so the grouped sum returns 500 groups.
        l.isSH = i % 3 == 0;
        l.codeU = l.code.toStdString();
        l.spU = l.sp.toStdString();
        l.nameU = l.name.toStdString();
        // The quantity is a whole number from 1 to 7, so the cast loses nothing.
        l.qtyT = std::to_string(int(l.qty));
        l.shT = std::to_string(l.sh);
        l.priceT = l.price.toString(4).toStdString();
        l.moneyT = l.money.toString(4).toStdString();
        lines.push_back(std::move(l));
    }
    return lines;
}

void createLines(db::Connection &c)
{
    Schema::Table t{QStringLiteral("BenchLines"), {}, {}, {}, {}};
    Schema::Builder b{t};
    b.text(QStringLiteral("BillCode"), 20).integer(QStringLiteral("SH")).text(QStringLiteral("SpCode"), 20)
        .text(QStringLiteral("SpName"), 100).real(QStringLiteral("SpCount")).money(QStringLiteral("SpPrice"))
        .money(QStringLiteral("SpMoney")).boolean(QStringLiteral("IsSH"), 0)
        .index(QStringLiteral("ix_benchlines_code"), {QStringLiteral("BillCode")});
    // Dropping the table rather than emptying it gives each insert run a new table and a new
    // index, with nothing left from the run before.
    c.exec(QStringLiteral("DROP TABLE IF EXISTS BenchLines"));
    for (const QString &sql : Schema::createStatements(t, c.engine()))
        c.exec(sql);
}

void ratio(const char *name, const char *engine, double ours, double floor) { printRatio(name, engine, ours, floor); }

// ---- the layer ----

void layerInsert(db::Connection &c, const std::vector<Line> &lines)
{
    db::Transaction t(c);
    // One Query serves all rows. Each turn binds all eight names again, so no value carries over
    // from the row before.
    db::Query ins(c, InsertSql);
    for (const Line &l : lines) {
        ins.bind(":c", l.code).bind(":sh", l.sh).bind(":sp", l.sp).bind(":n", l.name).bind(":q", l.qty)
            .bind(":p", l.price).bind(":m", l.money).bind(":s", l.isSH);
        ins.exec();
    }
    t.commit();
}

void layerBatch(db::Connection &c, const std::vector<Line> &lines)
{
    db::Transaction t(c);
    db::Batch ins(c, QStringLiteral("BenchLines"), InsertColumns);
    // The values stand in the order of InsertColumns; the batch has no names to match them by.
    for (const Line &l : lines)
        ins.add({l.code, l.sh, l.sp, l.name, l.qty, l.price.toVariant(), l.money.toVariant(), l.isSH});
    // Finished before the commit, so the batch's work falls inside the transaction and inside the
    // measured time.
    ins.finish();
    t.commit();
}

// The data set is local, so the time taken around this call includes releasing the rows as well as
// loading them.
int layerRead(db::Connection &c)
{
    db::DataSet ds(&c);
    ds.setCommandText(QString::fromLatin1(ReadSql));
    ds.Open();
    return ds.RecordCount();
}

db::Money layerSum(db::Connection &c)
{
    db::Query sum(c, SumSql);
    sum.bind(":yes", true);
    sum.exec();
    db::Money total;
    // Looked up once, before the loop, so the search by name isn't paid for on each group.
    const int m = sum.indexOf(QStringLiteral("m"));
    while (sum.next())
        total += db::Money::fromVariant(sum.value(m));
    return total;
}

// ---- SQLite's C API ----

void liteInsert(Lite &l, const std::vector<Line> &lines)
{
    // IMMEDIATE takes the write lock at the start, so a lock held by another connection shows here
    // and not at the first row.
    l.exec("BEGIN IMMEDIATE");
    sqlite3_stmt *st = l.prepare("INSERT INTO BenchLines (BillCode, SH, SpCode, SpName, SpCount, SpPrice, SpMoney, IsSH)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Line &r : lines) {
        // SQLITE_STATIC makes SQLite use the string's own bytes without a copy. That holds because
        // the lines outlive the statement's run.
        sqlite3_bind_text(st, 1, r.codeU.data(), int(r.codeU.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, r.sh);
        sqlite3_bind_text(st, 3, r.spU.data(), int(r.spU.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, r.nameU.data(), int(r.nameU.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 5, r.qty);
        sqlite3_bind_text(st, 6, r.priceT.data(), int(r.priceT.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 7, r.moneyT.data(), int(r.moneyT.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 8, r.isSH ? 1 : 0);
        if (sqlite3_step(st) != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(l.db)));
        // A statement must be reset before it can be bound again. Reset keeps the old bindings,
        // but the next row overwrites all eight.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    l.exec("COMMIT");
}

// Every value read as the layer would need it: numbers as numbers, text as its bytes.
int liteRead(Lite &l)
{
    sqlite3_stmt *st = l.prepare(ReadSql);
    int rows = 0;
    std::size_t bytes = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            // SQLite keeps a type with each value, not just each column, so the type is asked for
            // cell by cell. Nulls and blobs add nothing.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: bytes += std::size_t(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: bytes += std::size_t(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT: bytes += std::strlen(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    // The masked term is always 0, so the result is the row count alone.
    return rows + int(bytes & 0);
}

double liteSum(Lite &l)
{
    sqlite3_stmt *st = l.prepare("SELECT SpCode, SUM(SpCount) AS q, SUM(SpMoney) AS m FROM BenchLines"
                                 " WHERE IsSH = ? GROUP BY SpCode");
    sqlite3_bind_int(st, 1, 1);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        total += sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    return total;
}

// ---- libpq ----

const char *const PgInsert = "INSERT INTO BenchLines (BillCode, SH, SpCode, SpName, SpCount, SpPrice, SpMoney, IsSH)"
                             " VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";

// Fills v in the order of $1 to $8 with pointers into r and copies nothing, so v is good only as
// long as the line lives. All values go as text, the boolean as t or f.
void params(const Line &r, const char *v[8])
{
    v[0] = r.codeU.c_str();
    v[1] = r.shT.c_str();
    v[2] = r.spU.c_str();
    v[3] = r.nameU.c_str();
    v[4] = r.qtyT.c_str();
    v[5] = r.priceT.c_str();
    v[6] = r.moneyT.c_str();
    v[7] = r.isSH ? "t" : "f";
}

void pgInsert(Pg &p, const std::vector<Line> &lines)
{
    p.exec("BEGIN");
    // With no parameter types given, the server takes them from the columns being inserted into.
    p.check(PQprepare(p.conn, "ins", PgInsert, 8, nullptr));
    for (const Line &r : lines) {
        const char *v[8];
        params(r, v);
        // Waits for the server's answer before the next row, so this floor pays one round trip per
        // row.
        p.check(PQexecPrepared(p.conn, "ins", 8, v, nullptr, nullptr, 0));
    }
    p.exec("COMMIT");
    // A prepared statement belongs to the session and outlives the commit. Without this, the next
    // round on the same connection couldn't prepare the name again.
    p.exec("DEALLOCATE ins");
}

void pgPipeline(Pg &p, const std::vector<Line> &lines)
{
    p.exec("BEGIN");
    // Prepared before pipeline mode starts, while a call can still simply wait for its own result.
    p.check(PQprepare(p.conn, "insp", PgInsert, 8, nullptr));
    if (!PQenterPipelineMode(p.conn))
        throw db::DbError(QStringLiteral("pipeline mode refused"));
    // Synced every thousand rows, so neither side's buffers fill while the other waits.
    const std::size_t chunk = 1000;
    // The last chunk may be shorter: 2,500 rows go as 1,000, 1,000 and 500.
    for (std::size_t at = 0; at < lines.size(); at += chunk) {
        const std::size_t end = std::min(lines.size(), at + chunk);
        for (std::size_t i = at; i < end; ++i) {
            const char *v[8];
            params(lines[i], v);
            // Only queues the statement; its result is collected after the sync.
            if (!PQsendQueryPrepared(p.conn, "insp", 8, v, nullptr, nullptr, 0))
                throw db::DbError(QString::fromUtf8(PQerrorMessage(p.conn)));
        }
        // Ends the chunk and flushes what is queued, so the server works through it and the
        // results can be read.
        PQpipelineSync(p.conn);
        // Results come back in the order sent, so there must be exactly one turn for each
        // statement sent. Reading too few would leave results behind for the next chunk.
        for (std::size_t i = at; i < end; ++i) {
            p.check(PQgetResult(p.conn));
            PQgetResult(p.conn);   // the null that ends each statement's results
        }
        p.check(PQgetResult(p.conn));   // the sync
    }
    // libpq leaves pipeline mode only when all results have been read, and PQexec isn't allowed
    // inside it, so this has to come before the commit.
    PQexitPipelineMode(p.conn);
    p.exec("COMMIT");
    p.exec("DEALLOCATE insp");
}

int pgRead(Pg &p)
{
    PGresult *r = PQexec(p.conn, ReadSql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        p.check(r);
        return 0;
    }
    const int rows = PQntuples(r), n = PQnfields(r);
    std::size_t bytes = 0;
    // Touches the length and first byte of each value. A null field reads as an empty string, so
    // looking at its first byte is valid.
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < n; ++i)
            bytes += std::size_t(PQgetlength(r, row, i)) + (PQgetvalue(r, row, i)[0] != 0);
    PQclear(r);
    return rows + int(bytes & 0);
}

double pgSum(Pg &p)
{
    // Sent as text; the server works out that it is a boolean from the comparison with IsSH.
    const char *v[1] = {"t"};
    PGresult *r = PQexecParams(p.conn, "SELECT SpCode, SUM(SpCount) AS q, SUM(SpMoney) AS m FROM BenchLines"
                                       " WHERE IsSH = $1 GROUP BY SpCode",
                               1, nullptr, v, nullptr, nullptr, 0);
    double total = 0;
    // A failed query has no tuples, so the total is then 0.
    for (int row = 0; row < PQntuples(r); ++row)
        total += std::atof(PQgetvalue(r, row, 2));
    PQclear(r);
    return total;
}

// ---- the measures ----

void reads(const char *engine, db::Connection &c, const std::function<int()> &floorRead,
           const std::function<double()> &floorSum)
{
    // In turns with the floor, as the inserts: a slow spell of the machine weighs on both.
    int ourRows = 0, floorRows = 0;
    // Larger than any real time, so the first round always replaces it.
    double ours = 1e30, floor = 1e30;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, seconds([&] { ourRows = layerRead(c); }));
        floor = std::min(floor, seconds([&] { floorRows = floorRead(); }));
    }
    // Different row counts would make the ratio meaningless, so they are reported, but the run
    // goes on.
    if (ourRows != floorRows)
        std::printf("%s read: %d rows, floor %d\n", engine, ourRows, floorRows);
    ratio("read", engine, ours, floor);
    db::Money total;
    double floorTotal = 0;
    double ourSum = 1e30, floorSumSec = 1e30;
    for (int round = 0; round < 5; ++round) {
        ourSum = std::min(ourSum, seconds([&] { total = layerSum(c); }));
        floorSumSec = std::min(floorSumSec, seconds([&] { floorTotal = floorSum(); }));
    }
    // The totals are printed side by side for the reader; no code compares them. The floor adds
    // doubles while the layer adds Money, so tiny differences can come from rounding.
    std::printf("%-10s grouped sum total %s (floor %.2f)\n", engine, qPrintable(total.toString(2)), floorTotal);
    ratio("sum", engine, ourSum, floorSumSec);
}

// Each insert made three times in turns with its floor, the best of each kept: a machine busy
// with something else for a moment then weighs on neither alone.
void inTurns(db::Connection &c, const std::vector<std::function<void()>> &runs, std::vector<double> &bestSec)
{
    // The times come out in the order of runs, and callers pick them by index.
    bestSec.assign(runs.size(), 1e30);
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // Rebuilt through c even when the next run writes on its own connection, and outside
            // the timed call. Each run must therefore have committed before it returns.
            createLines(c);
            bestSec[i] = std::min(bestSec[i], seconds(runs[i]));
        }
}

void runSQLite(db::Connection &c, const QString &file, const std::vector<Line> &lines, const char *engine)
{
    Lite l(file);
    std::vector<double> s;
    // The order here decides the indexes below: 0 is the floor, 1 row by row, 2 the batch. The
    // batch runs last, so its rows are the ones the reads then measure.
    inTurns(c, {[&] { liteInsert(l, lines); }, [&] { layerInsert(c, lines); }, [&] { layerBatch(c, lines); }}, s);
    ratio("insert", engine, s[1], s[0]);
    ratio("insert-batch", engine, s[2], s[0]);
    reads(engine, c, [&] { return liteRead(l); }, [&] { return liteSum(l); });
}

void runPostgreSQL(db::Connection &c, const std::vector<Line> &lines)
{
    Pg p(c.params());
    std::vector<double> s;
    // Here the floors are 0 (a round trip per row) and 2 (pipeline); the layer's runs are 1 and 3.
    // Each is divided by the floor that sends its rows in a comparable way.
    inTurns(c, {[&] { pgInsert(p, lines); }, [&] { layerInsert(c, lines); }, [&] { pgPipeline(p, lines); },
                [&] { layerBatch(c, lines); }}, s);
    ratio("insert", "PostgreSQL", s[1], s[0]);
    ratio("insert-batch", "PostgreSQL", s[3], s[2]);
    // The table was rebuilt moments ago, so the planner's statistics are gathered before the
    // reads.
    c.exec(QStringLiteral("ANALYZE BenchLines"));
    reads("PostgreSQL", c, [&] { return pgRead(p); }, [&] { return pgSum(p); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    declareAccountSetSchema();
    // Built once and shared by all engines, so they store the same rows.
    const std::vector<Line> lines = makeLines(rows);
    std::printf("rows %d\n", rows);

    // On the disk, then on /dev/shm ("SQLite-shm"), where the engine's own work shows without
    // the disk's slow and fast spells.
    for (const auto &[folder, engine] : {std::pair<QString, const char *>{QString(), "SQLite"},
                                         std::pair<QString, const char *>{QStringLiteral("/dev/shm/varnel-bench-XXXXXX"), "SQLite-shm"}}) {
        if (!folder.isEmpty() && !QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            continue;
        // The folder and the file in it are deleted at the end of each turn. The connections live
        // inside the try block and are closed by then.
        QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/varnel-bench-XXXXXX") : folder);
        const QString file = dir.path() + QStringLiteral("/bench.MDB");
        Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
        try {
            db::Connection c;
            c.open({db::Engine::SQLite, file});
            runSQLite(c, file, lines, engine);
        } catch (const db::DbError &e) {
            std::fprintf(stderr, "%s: %s\n", engine, e.what());
            // An SQLite failure ends the program here, before PostgreSQL is measured.
            return 1;
        }
    }

    return onBenchServer(QStringLiteral("varnel_bench"), [&](db::Connection &c) { runPostgreSQL(c, lines); });
}
