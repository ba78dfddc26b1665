// Audit of stored sales deliveries of 10 lines each through SXCHPosting, against the raw row
// writes of the same postings (the guarded state change and one relative stock update per
// line, prepared once, one transaction per bill), on SQLite and (when VARNEL_PG_* name a
// server) on PostgreSQL. Prints "ratio sxchaudit ENGINE: R".
//   bench_salesdelivery [bills]
#include "bench/BenchMain.h"
#include "core/system/Globals.h"
#include "sales/SXCHPosting.h"
#include "sales/SalesBills.h"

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
    fillStock(c, {1}, Goods, 1000000, goodsCode, goodsCode);
    storeDrafts(c, bills, QStringLiteral("P"));
    storeDrafts(c, bills, QStringLiteral("R"));

    SXCHPosting posting(sxchBill(), c);
    const double ours = seconds([&] {
        for (int b = 0; b < bills; ++b)
            posting.audit(draft(QStringLiteral("P"), b));
    });
    const double floor = seconds([&] { rawAudits(c, bills); });
    std::printf("%-10s audit of %d deliveries of %d lines: %.3f s, raw writes %.3f s\n", engine, bills, Lines, ours, floor);
    std::printf("ratio sxchaudit %s: %.2f\n", engine, ours / floor);
}

} // namespace

int main(int argc, char **argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 10000;
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_sxch")},
                    [&](const char *engine, db::Connection &c) { run(engine, c, bills); });
}
