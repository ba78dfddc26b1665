// Audit of the four stock bills (other stock-in, other stock-out, stocktaking, transfer)
// through their postings against the raw floor: the same row writes (the header's state, each
// line's stock quantity, name and, where the bill keeps it, cost) as bare prepared statements,
// one transaction per bill, the two in turns of bills (each bill audited by both, its flag
// cleared between). SQLite and (when VARNEL_PG_* name a server) PostgreSQL.
// Prints "ratio stockbills-KIND ENGINE: R" with both times, and the round trips of one audit.
//   bench_stockbills [bills] [lines]
#include "bench/RawClients.h"
#include "warehouse/StockBills.h"

namespace {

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
        QVariantMap l = sampleLine(n, i, 200);
        if (counted) {
            l.insert(QStringLiteral("SpPDQty"), 100 + l.take(QStringLiteral("SpQty")).toDouble());
            l.insert(QStringLiteral("SpSysQty"), 100);
            l.remove(QStringLiteral("SpPrice"));
            l.remove(QStringLiteral("SpMoney"));
        }
        b.lines.push_back(l);
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    const std::pair<const char *, BillDef> kinds[] = {{"stockbills-SPRK", StockBills::stockIn()},
                                                      {"stockbills-SPCK", StockBills::stockOut()},
                                                      {"stockbills-KCPD", StockBills::stocktaking()},
                                                      {"stockbills-CKDB", StockBills::transfer()}};
    return runAuditBench(argc, argv, {.database = QStringLiteral("varnel_bench_stockbills")}, 10000, 10,
                         [&](const char *engine, db::Connection &c, int bills, int lines) {
                             for (const auto &[name, def] : kinds) {
                                 const BillDef d = def;
                                 runAudits(engine, c,
                                           {name, d, [d](int n, int l) { return makeBill(d, n, l); }, {1, 2}, 200, 1000},
                                           bills, lines);
                             }
                         });
}
