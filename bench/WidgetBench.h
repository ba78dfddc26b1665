#pragma once
// What the benchmarks of windows share: an offscreen application with the program's dialogs,
// a program folder of its own (with its GridDB), the account set's tables, and the data
// module on a fresh SQLite account set, then (when VARNEL_PG_* name a server) on a fresh
// PostgreSQL one.
#include "bench/BenchMain.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

// A figure of the process's status in kB ("VmRSS:" what it holds, "VmHWM:" the most it held);
// -1 when unknown.
inline long procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The memory the process holds, in kB (-1 when unknown).
inline long vmRssKb() { return procStatusKb("VmRSS:"); }

// Milliseconds of the best of `rounds` runs of the statement reading its first `rows` rows (0:
// all), every value of them, streamed as a list page's rows are: what a page reads before
// its first paint.
inline double rawRows(db::Connection &c, const QString &sql, const db::Binds &binds, int rows, int rounds = 3)
{
    return 1e3 * best(rounds, [&] {
        // The statement is let go (what is left of its rows dropped) untimed.
        db::Query q(c, sql);
        q.setStreamed(true);
        q.binds(binds);
        return seconds([&] {
            q.exec();
            const int n = q.fieldCount();
            long cells = 0;
            for (int r = 0; (rows == 0 || r < rows) && q.next(); ++r)
                for (int k = 0; k < n; ++k)
                    cells += q.value(k).isValid();
            if (cells < 0)
                std::puts("");
        });
    });
}

// "ratio NAME ENGINE: R   (A ms against B ms: the window C ms and its N rows D ms)": a page's
// first paint against the same window over no rows plus the rows it read.
inline void printWindowRatio(const char *name, const char *engine, double oursMs, double windowMs, int rows,
                             double rowsMs)
{
    std::printf("ratio %s %s: %.2f   (%.1f ms against %.1f ms: the window %.1f ms and its %d rows %.1f ms)\n", name,
                engine, oursMs / (windowMs + rowsMs), oursMs, windowMs + rowsMs, windowMs, rows, rowsMs);
    std::fflush(stdout);
}

// 0 when done, 1 on a database failure (reported). `declare` adds the benchmark's own tables.
inline int runWidgetBench(int &argc, char **argv, const QString &database,
                          const std::function<void(const char *engine, Tdm &module)> &measures,
                          const std::function<void()> &declare = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installSystemDialogs();
    QTemporaryDir dir;
    G.AppDir = dir.path() + QLatin1Char('/');
    QDir().mkpath(G.AppDir + QStringLiteral("GridDB"));
    declareAccountSetSchema();
    if (declare)
        declare();
    Tdm module;
    dm = &module;
    auto on = [&](const char *engine, const db::ConnectParams &params) {
        module.ADOCon.open(params);
        measures(engine, module);
        module.ResetDataSets();
        module.ADOCon.close();
    };
    int rc = 0;
    try {
        const QString file = G.AppDir + QStringLiteral("bench.MDB");
        Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
        on("SQLite", {db::Engine::SQLite, file});
        rc = onBenchServer(database, [&](db::Connection &c) { on("PostgreSQL", c.params()); });
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    dm = nullptr;
    return rc;
}
