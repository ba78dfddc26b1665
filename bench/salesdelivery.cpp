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
#include <QSqlQuery>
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
    QSqlQuery h(c.database()), l(c.database());
    h.prepare(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, CKid, UnitCode, IsSH, GetedMoney) VALUES (?, ?, 1, 'K1', ?, 0)"));
    l.prepare(QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, JK, JKPrice, SpMoney) "
                             "VALUES (?, ?, ?, ?, ?, 1, 1, 1, ?)"));
    for (int b = 0; b < bills; ++b) {
        const QString code = QStringLiteral("SX.20240315-%1%2").arg(prefix).arg(b, 5, 10, QLatin1Char('0'));
        h.addBindValue(code);
        h.addBindValue(QDateTime(QDate(2024, 3, 15), QTime()));
        h.addBindValue(db::toEngineValue(c.engine(), false));
        if (!h.exec())
            throw db::DbError(QStringLiteral("draft header"));
        for (int i = 0; i < Lines; ++i) {
            l.addBindValue(code);
            l.addBindValue(i + 1);
            l.addBindValue(goodsCode(b * Lines + i));
            l.addBindValue(goodsCode(b * Lines + i));
            l.addBindValue(qtyOf(b, i));
            l.addBindValue(db::Money::fromDouble(qtyOf(b, i)).toVariant());
            if (!l.exec())
                throw db::DbError(QStringLiteral("draft line"));
        }
    }
    t.commit();
}

QString draft(const QString &prefix, int b) { return QStringLiteral("SX.20240315-%1%2").arg(prefix).arg(b, 5, 10, QLatin1Char('0')); }

// The floor: the same state change and stock updates as plain prepared statements.
void rawAudits(db::Connection &c, int bills)
{
    QSqlQuery state(c.database()), stock(c.database());
    state.prepare(QStringLiteral("UPDATE SXCH SET IsSH = ?, SHMan = ? WHERE BillCode = ? AND IsSH = ?"));
    stock.prepare(QStringLiteral("UPDATE StockInfo SET SpCount = SpCount - ? WHERE StockID = 1 AND SpCode = ?"));
    for (int b = 0; b < bills; ++b) {
        db::Transaction t(c);
        state.addBindValue(db::toEngineValue(c.engine(), true));
        state.addBindValue(QStringLiteral("bench"));
        state.addBindValue(draft(QStringLiteral("R"), b));
        state.addBindValue(db::toEngineValue(c.engine(), false));
        state.exec();
        for (int i = 0; i < Lines; ++i) {
            stock.addBindValue(qtyOf(b, i));
            stock.addBindValue(goodsCode(b * Lines + i));
            stock.exec();
        }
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
