#pragma once
// What the bill and money benchmarks share: their run on both engines, the timing of a measure,
// and the sample rows they fill an account set with (written by the engine, not measured).
#include "bench/BenchServer.h"
#include "core/data/Schema.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <unistd.h>

struct BenchRun {
    QString database;   // the PostgreSQL database, made and dropped for the run
    QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
    const char *sqlite = "SQLite", *postgres = "PostgreSQL";   // the engines' names in the lines
    std::function<void()> declare;   // the benchmark's own tables, declared after the account set's
    // SQLite also on a memory-backed disk (/dev/shm), where the engine's own work shows
    // without the disk's waits, under this engine name.
    const char *sqliteMemory = nullptr;
};

// The whole run of a benchmark: the measures on a fresh SQLite account set in a temporary
// folder, then (when VARNEL_PG_* name a server) on a fresh PostgreSQL one. 0 when done, 1 on a
// database failure (reported).
inline int runBench(int &argc, char **argv, const BenchRun &run,
                    const std::function<void(const char *engine, db::Connection &)> &measures)
{
    QCoreApplication app(argc, argv);
    declareAccountSetSchema();
    if (run.declare)
        run.declare();
    Clock::set(run.now);
    const auto onSQLite = [&](const QString &folder, const char *engine) {
        QTemporaryDir dir(folder);
        const QString file = dir.path() + QStringLiteral("/bench.MDB");
        try {
            Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
            db::Connection c;
            c.open({db::Engine::SQLite, file});
            measures(engine, c);
        } catch (const db::DbError &e) {
            std::fprintf(stderr, "%s: %s\n", engine, e.what());
            return false;
        }
        return true;
    };
    if (!onSQLite(QDir::tempPath() + QStringLiteral("/varnel-bench-XXXXXX"), run.sqlite))
        return 1;
    if (run.sqliteMemory && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
        && !onSQLite(QStringLiteral("/dev/shm/varnel-bench-XXXXXX"), run.sqliteMemory))
        return 1;
    return onBenchServer(run.database, [&](db::Connection &c) { measures(run.postgres, c); });
}

// What a set-up wrote is on the disk before a timed run, so neither side waits on the writes
// that came before it.
inline void flushDisk() { ::sync(); }

// The sample rows with the statistics an account set in use has, so both sides are planned
// as there (a table filled just now is planned as if nearly empty, and the plan kept); then
// on the disk.
inline void analyze(db::Connection &c)
{
    c.exec(QStringLiteral("ANALYZE"));
    flushDisk();
}

// The seconds one run of `f` takes.
template <class F>
double seconds(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e9;
}

// The fastest of `rounds` runs of `f`, in seconds: of each run whole or, when `f` gives the
// seconds of the part of it that is measured (a window closed untimed), of that part.
template <class F>
double best(int rounds, F &&f)
{
    double t = 1e30;
    for (int i = 0; i < rounds; ++i) {
        if constexpr (std::is_same_v<std::invoke_result_t<F &>, double>)
            t = std::min(t, f());
        else
            t = std::min(t, seconds(f));
    }
    return t;
}

// The seconds of ours and of the floor over the same items, each summed over its turns.
struct TurnTimes {
    double ours = 0, floor = 0;
};

// Bills per turn of an audit benchmark.
constexpr int TurnBills = 50;

// Ours and the floor in turns of `chunk` items (`ours(i)`, `floor(i)` post item i), the side
// that goes first alternating from turn to turn, each side's time summed over its turns. The
// disk's commit times drift a lot over a run (the same writes take twice as long in a slow
// spell) and caches warm as it goes, so a side timed whole after the other measures the
// drift; in turns, fast and slow spells and warm caches fall on both alike. `between(from,
// to)` runs untimed before each side's turn of items from .. to - 1 (to clear what the other
// side set, say).
template <class Ours, class Floor, class Between>
TurnTimes inTurns(int items, int chunk, Ours &&ours, Floor &&floor, Between &&between)
{
    TurnTimes t;
    for (int from = 0, turn = 0; from < items; from += chunk, ++turn) {
        const int to = std::min(items, from + chunk);
        const auto side = [&](auto &post, double &sum) {
            between(from, to);
            sum += seconds([&] {
                for (int i = from; i < to; ++i)
                    post(i);
            });
        };
        if (turn % 2 == 0) {
            side(ours, t.ours);
            side(floor, t.floor);
        } else {
            side(floor, t.floor);
            side(ours, t.ours);
        }
    }
    return t;
}

// The same where each side has items of its own, so nothing is done between the turns.
template <class Ours, class Floor>
TurnTimes inTurns(int items, int chunk, Ours &&ours, Floor &&floor)
{
    return inTurns(items, chunk, ours, floor, [](int, int) {});
}

// "ratio NAME ENGINE: R   (A ms against B ms)": each ratio beside the two times it compares.
inline void printRatio(const char *name, const char *engine, double oursSeconds, double floorSeconds)
{
    std::printf("ratio %s %s: %.2f   (%.1f ms against %.1f ms)\n", name, engine,
                floorSeconds > 0 ? oursSeconds / floorSeconds : 0.0, oursSeconds * 1e3, floorSeconds * 1e3);
    std::fflush(stdout);
}

// The statements the connection sends for one audit and one un-audit of a bill of 10 lines
// and of 100, counted on the last of three bills each (the connection has prepared its
// statements by then): "round trips NAME ENGINE: audit A (10 lines) B (100 lines), un-audit
// C D". `save` stores a bill of that many lines and gives its code.
inline void printRoundTrips(const char *name, const char *engine, db::Connection &c,
                            const std::function<QString(int lines)> &save,
                            const std::function<void(const QString &)> &audit,
                            const std::function<void(const QString &)> &unaudit)
{
    quint64 counts[2][2] = {};
    const int sizes[] = {10, 100};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i) {
            const QString code = save(sizes[s]);
            quint64 at = c.roundTrips();
            audit(code);
            counts[s][0] = c.roundTrips() - at;
            at = c.roundTrips();
            unaudit(code);
            counts[s][1] = c.roundTrips() - at;
        }
    std::printf("round trips %s %s: audit %llu (10 lines) %llu (100 lines), un-audit %llu %llu\n", name, engine,
                counts[0][0], counts[1][0], counts[0][1], counts[1][1]);
    std::fflush(stdout);
}

// The whole run of an audit benchmark: `bills` and `lines` from the command line (after the
// given defaults), the operator set, the measures on both engines.
inline int runAuditBench(int &argc, char **argv, const BenchRun &run, int bills, int lines,
                         const std::function<void(const char *engine, db::Connection &, int bills, int lines)> &measures)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : bills;
    const int perBill = argc > 2 ? std::atoi(argv[2]) : lines;
    G.LoginUserName = QStringLiteral("操作员");
    BenchRun withMemory = run;
    withMemory.sqliteMemory = "SQLite-shm";
    return runBench(argc, argv, withMemory,
                    [&](const char *engine, db::Connection &c) { measures(engine, c, count, perBill); });
}

// The page's footer sums over `fields` of an open dataset, added up.
inline double footerSums(db::DataSet &ds, const QStringList &fields)
{
    double total = 0;
    for (const QString &f : fields) {
        const int col = ds.FieldIndex(f);
        db::Money sum;
        for (int r = 0; r < ds.RecordCount(); ++r)
            sum += db::Money::fromVariant(ds.Value(r, col));
        total += sum.toDouble();
    }
    return total;
}

// The rows i = 0 .. n - 1 a generating INSERT ... SELECT reads.
inline QString series(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n - 1);
}

// Row i's day in such a series: `first` plus i modulo `days`, at `time`.
inline QString seriesDay(const db::Connection &c, const QString &first, const QString &time, int days)
{
    return c.engine() == db::Engine::SQLite
               ? QStringLiteral("date('%1', '+' || (i % %2) || ' days') || ' %3'").arg(first).arg(days).arg(time)
               : QStringLiteral("TIMESTAMP '%1 %3' + (i % %2) * INTERVAL '1 day'").arg(first).arg(days).arg(time);
}

// Goods item g of the samples: "S0042", "商品42".
inline QString sampleCode(int g) { return QStringLiteral("S%1").arg(g, 4, 10, QLatin1Char('0')); }
inline QString sampleName(int g) { return QStringLiteral("商品%1").arg(g); }

// Every goods item (code and name from its number) in stock in each warehouse beforehand, so
// both sides of a measure rewrite existing rows.
inline void fillStock(db::Connection &c, std::initializer_list<int> warehouses, int goods, double count,
                      const std::function<QString(int)> &code = sampleCode,
                      const std::function<QString(int)> &name = sampleName)
{
    db::Transaction t(c);
    db::Query ins(c, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) "
                                    "VALUES (:s, :c, :n, :q, 1)"));
    for (int ck : warehouses)
        for (int g = 0; g < goods; ++g)
            ins.bind(":s", ck).bind(":c", code(g)).bind(":n", name(g)).bind(":q", count).exec();
    t.commit();
}

// The audited flags of bills from .. to - 1 cleared again, in one transaction, so the other
// side audits them once more.
inline void clearAudited(db::Connection &c, const QString &table, const QStringList &codes, int from, int to)
{
    db::Transaction t(c);
    db::Query clear(c, QStringLiteral("UPDATE %1 SET IsSH = :f WHERE BillCode = :c").arg(table));
    for (int i = from; i < to; ++i)
        clear.bind(":f", false).bind(":c", codes[i]).exec();
    t.commit();
}
