// Save plus audit of one 1,000-line bill through the bill frame, against raw prepared
// inserts and updates of the same rows in one transaction, on SQLite and (when VARNEL_PG_*
// name a server) on PostgreSQL. Prints "ratio billsave ENGINE: R".
//   bench_billposting [lines]
#include "bench/BenchMain.h"
#include "core/bill/BillPosting.h"
#include "core/data/BillSchema.h"

namespace {

void declareBench()
{
    Schema::Catalog &cat = Schema::catalog();
    Schema::Builder h = BillSchema::declareBillHeader(cat, QStringLiteral("BNBILL"), QStringLiteral("BNMan"));
    Schema::Builder l = BillSchema::declareBillLines(cat, QStringLiteral("BNBILL"));
    for (const char *t : {"SpCode", "SpName"})
        BillSchema::addText(l, QString::fromLatin1(t), 255);
    l.real(QStringLiteral("SpQty"));
    BillSchema::addMoney(l, QStringLiteral("SpPrice"));
    BillSchema::addMoney(l, QStringLiteral("SpMoney"));
    if (!cat.find(Schema::Scope::AccountSet, QStringLiteral("StockInfo"))) {
        Schema::Builder s = cat.table(Schema::Scope::AccountSet, QStringLiteral("StockInfo"));
        s.integer(QStringLiteral("StockID")).text(QStringLiteral("SpCode"), 50).text(QStringLiteral("SpName"), 255);
        s.text(QStringLiteral("SpKg"), 255).text(QStringLiteral("SpDW"), 50).text(QStringLiteral("SpColor"), 50);
        s.real(QStringLiteral("SpCount"), QStringLiteral("0")).money(QStringLiteral("SpMoney"), QStringLiteral("0"));
        s.index(QStringLiteral("UX_StockInfo_Key"), {QStringLiteral("StockID"), QStringLiteral("SpCode")}, true);
    }
}

BillDef def()
{
    BillDef d;
    d.table = QStringLiteral("BNBILL");
    d.prefix = QStringLiteral("BN.");
    d.stockLegs = {StockLeg{}};
    return d;
}

BillData bill(int lines)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime())}, {QStringLiteral("CKid"), 1}};
    for (int i = 0; i < lines; ++i)
        b.lines.push_back({{QStringLiteral("SH"), i + 1},
                           {QStringLiteral("SpCode"), QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))},
                           {QStringLiteral("SpName"), QStringLiteral("商品%1").arg(i)},
                           {QStringLiteral("SpQty"), 1.0 + i % 7},
                           {QStringLiteral("SpPrice"), db::Money::fromRaw(12345).toVariant()},
                           {QStringLiteral("SpMoney"), db::Money::fromRaw(12345 * (1 + i % 7)).toVariant()}});
    return b;
}

// The floor: the same header, lines and stock updates as plain prepared statements of the layer.
void raw(db::Connection &c, const BillData &b, const QString &code)
{
    db::Transaction t(c);
    db::Query h(c, QStringLiteral("INSERT INTO BNBILL (BillCode, dDate, CKid, IsSH) VALUES (:c, :d, :ck, :sh)"));
    h.bind(":c", code).bind(":d", QDateTime(QDate(2024, 3, 15), QTime())).bind(":ck", 1).bind(":sh", false).exec();
    db::Query ins(c, QStringLiteral("INSERT INTO BNBILL_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) "
                                    "VALUES (:c, :sh, :sp, :n, :q, :p, :m)"));
    db::Query upd(c, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q WHERE StockID = :ck AND SpCode = :sp"));
    for (const QVariantMap &l : b.lines) {
        ins.bind(":c", code).bind(":sh", l.value("SH")).bind(":sp", l.value("SpCode")).bind(":n", l.value("SpName"))
            .bind(":q", l.value("SpQty")).bind(":p", l.value("SpPrice")).bind(":m", l.value("SpMoney")).exec();
    }
    for (const QVariantMap &l : b.lines)
        upd.bind(":q", l.value("SpQty")).bind(":ck", 1).bind(":sp", l.value("SpCode")).exec();
    t.commit();
}

void run(const char *engine, db::Connection &c, int lines)
{
    // The tables came with the account set: they are declared before it is made.
    const BillData model = bill(lines);
    BillPosting p(def(), c);
    // A first bill creates the stock rows, so both sides update existing rows.
    BillData warm = model;
    p.audit(p.save(warm));

    const double ours = best(3, [&] {
        BillData b = model;
        p.audit(p.save(b));
    });
    int round = 0;
    const double floor = best(3, [&] { raw(c, model, QStringLiteral("RAW-%1").arg(round++)); });
    std::printf("%-10s save+audit of %d lines: %.3f s, raw writes %.3f s\n", engine, lines, ours, floor);
    printRatio("billsave", engine, ours, floor);
}

} // namespace

int main(int argc, char **argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000;
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_bill"), .declare = declareBench},
                    [&](const char *engine, db::Connection &c) { run(engine, c, lines); });
}
