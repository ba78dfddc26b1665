// Storage yardstick: inserts of bill-line-shaped rows in one transaction and a grouped sum,
// on SQLite and, when VARNEL_PG_* name a server, on PostgreSQL.
//   bench_storage [rows]
#include "core/data/Schema.h"
#include "platform/db/Query.h"
#include "bench/BenchServer.h"
#include "shell/AllTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void createLines(db::Connection &c)
{
    Schema::Table t{QStringLiteral("BenchLines"), {}, {}, {}, {}};
    Schema::Builder b{t};
    b.text(QStringLiteral("BillCode"), 20).integer(QStringLiteral("SH")).text(QStringLiteral("SpCode"), 20)
        .text(QStringLiteral("SpName"), 100).real(QStringLiteral("SpCount")).money(QStringLiteral("SpPrice"))
        .money(QStringLiteral("SpMoney")).boolean(QStringLiteral("IsSH"), 0)
        .index(QStringLiteral("ix_benchlines_code"), {QStringLiteral("BillCode")});
    c.exec(QStringLiteral("DROP TABLE IF EXISTS BenchLines"));
    for (const QString &sql : Schema::createStatements(t, c.engine()))
        c.exec(sql);
}

void run(const char *engine, db::Connection &c, int rows)
{
    createLines(c);
    QElapsedTimer timer;
    timer.start();
    {
        db::Transaction t(c);
        db::Query ins(c, QStringLiteral("INSERT INTO BenchLines (BillCode, SH, SpCode, SpName, SpCount, SpPrice, SpMoney, IsSH)"
                                        " VALUES (:c, :sh, :sp, :n, :q, :p, :m, :s)"));
        for (int i = 0; i < rows; ++i) {
            const db::Money price = db::Money::fromRaw(10000 + (i % 977) * 13);
            const double qty = 1 + i % 7;
            ins.bind(":c", QStringLiteral("SX.20261215-%1").arg(i / 10 % 99999 + 1, 5, 10, QLatin1Char('0')))
                .bind(":sh", i % 10 + 1)
                .bind(":sp", QStringLiteral("S%1").arg(i % 500, 5, 10, QLatin1Char('0')))
                .bind(":n", QStringLiteral("商品%1").arg(i % 500))
                .bind(":q", qty)
                .bind(":p", price)
                .bind(":m", price.mul(qty))
                .bind(":s", i % 3 == 0);
            ins.exec();
        }
        t.commit();
    }
    const double insertSec = timer.elapsed() / 1000.0;

    timer.restart();
    db::Query sum(c, QStringLiteral("SELECT SpCode, SUM(SpCount) AS q, SUM(SpMoney) AS m FROM BenchLines"
                                    " WHERE IsSH = :yes GROUP BY SpCode"));
    sum.bind(":yes", true);
    sum.exec();
    int groups = 0;
    db::Money total;
    while (sum.next()) {
        ++groups;
        total += sum.money("m");
    }
    const double sumSec = timer.elapsed() / 1000.0;
    std::printf("%-10s insert %d rows in one transaction: %.2f s (%.0f rows/s)\n", engine, rows, insertSec,
                rows / insertSec);
    std::printf("%-10s grouped sum over %d rows (%d groups, total %s): %.3f s (%.0f rows/s)\n", engine, rows,
                groups, qPrintable(total.toString(2)), sumSec, rows / sumSec);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    declareAccountSetSchema();

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/bench.MDB");
    Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
    {
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        run("SQLite", c, rows);
    }

    return onBenchServer(QStringLiteral("varnel_bench"), [&](db::Connection &c) {
        run("PostgreSQL", c, rows);
    });
}

