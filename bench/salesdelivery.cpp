// Audit of stored sales deliveries of 10 lines each through SXCHPosting, against the raw row
// writes of the same postings (the guarded state change and one relative stock update per
// line, prepared once, one transaction per bill), on SQLite and (when VARNEL_PG_* name a
// server) on PostgreSQL. Prints "ratio sxchaudit ENGINE: R".
//   bench_salesdelivery [bills]
#include "bench/BenchServer.h"
#include "core/data/Schema.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "sales/SXCHPosting.h"
#include "sales/SalesBills.h"
#include "shell/AllTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Lines = 10;
constexpr int Goods = 200;

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i % Goods, 4, 10, QLatin1Char('0')); }
double qtyOf(int bill, int line) { return 1 + (bill + line) % 5; }

// Drafts "SX.20240315-<prefix><serial>" with their lines, written directly (not measured).
void storeDrafts(db::Connection &c, int bills, const QString &prefix)
{
    db::Transaction t(c);
    db::Query h(c, QStringLiteral("INSERT INTO SXCH (BillCode, dDate, CKid, UnitCode, IsSH, GetedMoney)"
                                  " VALUES (:c, :d, 1, 'K1', :sh, 0)"));
    db::Query l(c, QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, JK, JKPrice, SpMoney) "
                                  "VALUES (:c, :sh, :sp, :n, :q, 1, 1, 1, :m)"));
    for (int b = 0; b < bills; ++b) {
        const QString code = QStringLiteral("SX.20240315-%1%2").arg(prefix).arg(b, 5, 10, QLatin1Char('0'));
        h.bind(":c", code).bind(":d", QDateTime(QDate(2024, 3, 15), QTime())).bind(":sh", false).exec();
        for (int i = 0; i < Lines; ++i) {
            l.bind(":c", code).bind(":sh", i + 1).bind(":sp", goodsCode(b * Lines + i)).bind(":n", goodsCode(b * Lines + i))
                .bind(":q", qtyOf(b, i)).bind(":m", db::Money::fromDouble(qtyOf(b, i))).exec();
        }
    }
    t.commit();
}

QString draft(const QString &prefix, int b) { return QStringLiteral("SX.20240315-%1%2").arg(prefix).arg(b, 5, 10, QLatin1Char('0')); }

// The floor: the same state change and stock updates as plain prepared statements of the layer.
void rawAudits(db::Connection &c, int bills)
{
    db::Query state(c, QStringLiteral("UPDATE SXCH SET IsSH = :on, SHMan = :man WHERE BillCode = :c AND IsSH = :was"));
    db::Query stock(c, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount - :q WHERE StockID = 1 AND SpCode = :sp"));
    for (int b = 0; b < bills; ++b) {
        db::Transaction t(c);
        state.bind(":on", true).bind(":man", QStringLiteral("bench")).bind(":c", draft(QStringLiteral("R"), b))
            .bind(":was", false).exec();
        for (int i = 0; i < Lines; ++i)
            stock.bind(":q", qtyOf(b, i)).bind(":sp", goodsCode(b * Lines + i)).exec();
        t.commit();
    }
}

void run(const char *engine, db::Connection &c, int bills)
{
    G.LoginUserName = QStringLiteral("bench");
    c.exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('总仓')"));
    {
        db::Transaction t(c);
        for (int g = 0; g < Goods; ++g)
            c.exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (1, :c, :c2, 1000000, 1)"),
                   {{":c", goodsCode(g)}, {":c2", goodsCode(g)}});
        t.commit();
    }
    storeDrafts(c, bills, QStringLiteral("P"));
    storeDrafts(c, bills, QStringLiteral("R"));

    SXCHPosting posting(sxchBill(), c);
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < bills; ++b)
        posting.audit(draft(QStringLiteral("P"), b));
    const double ours = timer.nsecsElapsed() / 1e9;
    timer.restart();
    rawAudits(c, bills);
    const double floor = timer.nsecsElapsed() / 1e9;
    std::printf("%-10s audit of %d deliveries of %d lines: %.3f s, raw writes %.3f s\n", engine, bills, Lines, ours, floor);
    std::printf("ratio sxchaudit %s: %.2f\n", engine, ours / floor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int bills = argc > 1 ? std::atoi(argv[1]) : 10000;
    declareAccountSetSchema();
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/bench.MDB");
    Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
    try {
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        run("SQLite", c, bills);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "SQLite: %s\n", e.what());
        return 1;
    }
    return onBenchServer(QStringLiteral("varnel_bench_sxch"), [&](db::Connection &c) { run("PostgreSQL", c, bills); });
}
