// Audit of purchase receipts through their posting (guarded state change, stock rows locked
// and rewritten at moving-average cost) against the raw floor: the same row writes (the
// header's state, each line's stock quantity and cost) as plain prepared statements, one
// transaction per receipt. SQLite and (when VARNEL_PG_* name a server) PostgreSQL.
// Prints "ratio receiptaudit ENGINE: R".
//   bench_purchasereceipts [receipts] [lines]
#include "bench/BenchMain.h"
#include "bench/RawClients.h"
#include "core/bill/BillPosting.h"
#include "core/bill/CostRules.h"
#include "core/system/Globals.h"
#include "purchasing/PurchaseBills.h"

#include <map>

namespace {

constexpr int Goods = 200;

BillData receipt(int n, int lines)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime())},
                {QStringLiteral("CKid"), 1},
                {QStringLiteral("UnitCode"), QStringLiteral("G001")}};
    for (int i = 0; i < lines; ++i) {
        const int g = (n * 7 + i * 13) % Goods;
        const double qty = 1 + (n + i) % 9;
        const db::Money price = db::Money::fromRaw(10000 + 37 * ((n + i) % 101));
        b.lines.push_back({{QStringLiteral("SH"), i + 1},
                           {QStringLiteral("SpCode"), sampleCode(g)},
                           {QStringLiteral("SpName"), sampleName(g)},
                           {QStringLiteral("SpQty"), qty},
                           {QStringLiteral("SpPrice"), price.toVariant()},
                           {QStringLiteral("JK"), 1},
                           {QStringLiteral("JKPrice"), price.toVariant()},
                           {QStringLiteral("SpMoney"), price.mul(qty).toVariant()}});
    }
    return b;
}

void run(const char *engine, db::Connection &c, int receipts, int lines)
{
    const BillDef def = PurchaseBills::receipt();
    auto posting = def.posting(def, c);
    // Every goods item in stock beforehand, so both sides rewrite existing rows.
    fillStock(c, {1}, Goods, 100);
    QStringList codes;
    std::vector<BillData> bills;
    for (int n = 0; n < receipts; ++n) {
        BillData b = receipt(n, lines);
        codes << posting->save(b);
        bills.push_back(b);
    }

    const double ours = seconds([&] {
        for (const QString &code : codes)
            posting->audit(code);
    });

    // The floor: the same writes with the values worked out beforehand in memory.
    clearAudited(c, QStringLiteral("CKJH"), codes);
    std::map<QString, std::pair<db::Money, db::Money>> stock;   // quantity, cost
    for (int g = 0; g < Goods; ++g)
        stock[sampleCode(g)] = {db::Money::fromInt(100), db::Money::fromInt(1)};
    std::vector<std::vector<StockWrite>> writes;
    for (const BillData &b : bills) {
        std::vector<StockWrite> w;
        for (const QVariantMap &l : b.lines) {
            auto &[q, cost] = stock[l.value("SpCode").toString()];
            const db::Money qty = db::Money::fromDouble(l.value("SpQty").toDouble());
            cost = CostRules::adding(q, cost, qty, db::Money::fromVariant(l.value("SpMoney")),
                                     db::Money::fromVariant(l.value("JKPrice")));
            q += qty;
            w.push_back({1, l.value("SpCode").toString(), qty.toDouble(), true, cost});
        }
        writes.push_back(w);
    }
    const double floor = seconds([&] { rawAudits(c, QStringLiteral("CKJH"), codes, writes); });
    std::printf("%-10s audit of %d receipts of %d lines: %.3f s, raw writes %.3f s\n", engine, receipts, lines, ours,
                floor);
    std::printf("ratio receiptaudit %s: %.2f\n", engine, ours / floor);
}

} // namespace

int main(int argc, char **argv)
{
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 10;
    G.LoginUserName = QStringLiteral("操作员");
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_receipts")},
                    [&](const char *engine, db::Connection &c) { run(engine, c, receipts, lines); });
}
