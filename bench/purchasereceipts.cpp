// Audit of purchase receipts through their posting (guarded state change, stock rows locked
// and rewritten at moving-average cost) against the raw floor: the same row writes (the
// header's state, each line's stock quantity, cost and name) as plain prepared statements, one
// transaction per receipt, the two in turns of receipts (each receipt audited by both, its
// flag cleared between). SQLite and (when VARNEL_PG_* name a server) PostgreSQL.
// Prints "ratio receiptaudit ENGINE: R" with both times, and the round trips of one audit.
//   bench_purchasereceipts [receipts] [lines]
#include "bench/RawClients.h"
#include "purchasing/PurchaseBills.h"

int main(int argc, char **argv)
{
    const AuditBench bench{"receiptaudit", PurchaseBills::receipt(), [](int n, int lines) { return tradeBill(n, lines, QStringLiteral("G001")); }};
    return runAuditBench(argc, argv, {.database = QStringLiteral("varnel_bench_receipts")}, 10000, 10,
                         [&](const char *engine, db::Connection &c, int bills, int lines) {
                             runAudits(engine, c, bench, bills, lines);
                         });
}
