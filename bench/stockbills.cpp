// Audit of the four stock bills (other stock-in, other stock-out, stocktaking, transfer)
// through their postings against the raw floor: the same row writes (the header's state, each
// line's stock quantity and, where the bill keeps it, cost) as bare prepared statements, one
// transaction per bill. SQLite and (when VARNEL_PG_* name a server) PostgreSQL.
// Prints "ratio stockbills-KIND ENGINE: R".
//   bench_stockbills [bills] [lines]
#include "bench/BenchMain.h"
#include "bench/RawClients.h"
#include "core/bill/BillPosting.h"
#include "core/bill/CostRules.h"
#include "core/system/Globals.h"
#include "warehouse/StockBills.h"

#include <map>

namespace {

constexpr int Goods = 200;


struct Kind {
    const char *name;
    BillDef def;
};

BillData makeBill(const BillDef &def, int n, int lines)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime())}};
    const bool transfer = def.table == QLatin1String("CKDB"), counted = def.table == QLatin1String("KCPD");
    if (transfer) {
        // Half the bills one way, half the other.
        b.header.insert(QStringLiteral("OutCK"), n % 2 ? 2 : 1);
        b.header.insert(QStringLiteral("InCK"), n % 2 ? 1 : 2);
    } else {
        b.header.insert(QStringLiteral("CKid"), 1);
        if (!counted)
            b.header.insert(QStringLiteral("InOutType"), QStringLiteral("其它"));
    }
    for (int i = 0; i < lines; ++i) {
        const int g = (n * 7 + i * 13) % Goods;
        const double qty = 1 + (n + i) % 9;
        const db::Money price = db::Money::fromRaw(10000 + 37 * ((n + i) % 101));
        QVariantMap l{{QStringLiteral("SH"), i + 1}, {QStringLiteral("SpCode"), sampleCode(g)},
                      {QStringLiteral("SpName"), sampleName(g)}};
        if (counted) {
            l.insert(QStringLiteral("SpPDQty"), 100 + qty);
            l.insert(QStringLiteral("SpSysQty"), 100);
        } else {
            l.insert(QStringLiteral("SpQty"), qty);
            l.insert(QStringLiteral("SpPrice"), price.toVariant());
            l.insert(QStringLiteral("SpMoney"), price.mul(qty).toVariant());
        }
        b.lines.push_back(l);
    }
    return b;
}

void runKind(const char *engine, db::Connection &c, const Kind &k, int count, int lines)
{
    auto posting = k.def.posting(k.def, c);
    // Every goods item in stock in both warehouses beforehand, so both sides rewrite rows.
    c.exec(QStringLiteral("DELETE FROM StockInfo"));
    fillStock(c, {1, 2}, Goods, 1000);
    QStringList codes;
    std::vector<BillData> bills;
    for (int n = 0; n < count; ++n) {
        BillData b = makeBill(k.def, n, lines);
        codes << posting->save(b);
        bills.push_back(posting->load(codes.back()));
    }

    const double ours = seconds([&] {
        for (const QString &code : codes)
            posting->audit(code);
    });

    // The floor: the same writes with the values worked out beforehand in memory.
    clearAudited(c, k.def.table, codes);
    std::map<std::pair<int, QString>, std::pair<db::Money, db::Money>> stock;   // quantity, cost
    for (int ck : {1, 2})
        for (int g = 0; g < Goods; ++g)
            stock[{ck, sampleCode(g)}] = {db::Money::fromInt(1000), db::Money::fromInt(1)};
    std::vector<std::vector<StockWrite>> writes;
    for (const BillData &b : bills) {
        std::vector<StockWrite> w;
        for (const QVariantMap &l : b.lines)
            for (const StockLeg &leg : k.def.stockLegs) {
                const int ck = b.header.value(leg.warehouseColumn).toInt();
                auto &[q, cost] = stock[{ck, l.value("SpCode").toString()}];
                const db::Money qty = db::Money::fromDouble(l.value(leg.qtyColumn).toDouble() * leg.sign);
                const bool withCost = leg.cost != StockLeg::QuantityOnly;
                if (withCost)
                    cost = CostRules::adding(q, cost, qty, db::Money::fromVariant(l.value("SpMoney")),
                                             db::Money::fromVariant(l.value("SpPrice")));
                q += qty;
                w.push_back({ck, l.value("SpCode").toString(), qty.toDouble(), withCost, cost});
            }
        writes.push_back(w);
    }
    const double floor = seconds([&] { rawAudits(c, k.def.table, codes, writes); });
    std::printf("%-10s audit of %d %s bills of %d lines: %.3f s, raw writes %.3f s\n", engine, count, k.name, lines,
                ours, floor);
    std::printf("ratio stockbills-%s %s: %.2f\n", k.name, engine, ours / floor);
    std::fflush(stdout);
}

void run(const char *engine, db::Connection &c, int count, int lines)
{
    const Kind kinds[] = {{"SPRK", StockBills::stockIn()},
                          {"SPCK", StockBills::stockOut()},
                          {"KCPD", StockBills::stocktaking()},
                          {"CKDB", StockBills::transfer()}};
    for (const Kind &k : kinds)
        runKind(engine, c, k, count, lines);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 10;
    G.LoginUserName = QStringLiteral("操作员");
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_stockbills")},
                    [&](const char *engine, db::Connection &c) { run(engine, c, count, lines); });
}
