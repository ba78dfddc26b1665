// Audit of sales deliveries through their posting (guarded state change, stock rows locked
// and moved at cost) against the raw floor: the same row writes (the header's state, each
// line's stock quantity, cost and name) as plain prepared statements, one transaction per
// bill, the two in turns of bills (each bill audited by both, its flag cleared between).
// SQLite and (when VARNEL_PG_* name a server) PostgreSQL. Prints "ratio sxchaudit
// ENGINE: R" with both times, and the round trips of one audit.
//   bench_salesdelivery [bills] [lines]
#include "bench/RawClients.h"
#include "sales/SalesBills.h"

int main(int argc, char **argv)
{
    const AuditBench bench{"sxchaudit", sxchBill(), [](int n, int lines) { return tradeBill(n, lines, QStringLiteral("K1")); }, {1}, 200, 1000000};
    return runAuditBench(argc, argv, {.database = QStringLiteral("varnel_bench_sxch")}, 10000, 10,
                         [&](const char *engine, db::Connection &c, int bills, int lines) {
                             runAudits(engine, c, bench, bills, lines);
                         });
}
