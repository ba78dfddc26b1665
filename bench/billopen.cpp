// A stored purchase receipt of 100 and of 1,000 lines opened in its entry form (for editing,
// to its first paint, the form closed as soon as it shows), on SQLite and (when VARNEL_PG_*
// name a server) on PostgreSQL. Prints the time of each and "ratio billopen ENGINE: R", the
// time per line of the long bill against that of the short one: near 1 when the opening grows
// with the lines, about 10 when it grows with their square.
//   bench_billopen [rounds]
#include "bench/RawClients.h"
#include "bench/WidgetBench.h"
#include "purchasing/PurchaseBills.h"
#include "purchasing/TfrmCKJHBill.h"
#include "platform/ui/StringGrid.h"

#include <QTimer>

namespace {

// Milliseconds of the best of `rounds` openings of the stored bill.
double openMs(const QString &code, int rounds)
{
    return 1e3 * best(rounds, [&] {
        TfrmCKJHBill f;
        QTimer::singleShot(0, &f, [&f] {
            f.strGrid->viewport()->repaint();
            f.close();
        });
        return seconds([&] { f.EditRecord(code); });
    });
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    return runWidgetBench(argc, argv, QStringLiteral("varnel_bench_billopen"), [&](const char *engine, Tdm &module) {
        module.ADOCon.exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓')"));
        auto posting = PurchaseBills::receipt().posting(PurchaseBills::receipt(), module.ADOCon);
        double ms[2] = {0, 0};
        const int sizes[2] = {100, 1000};
        for (int i = 0; i < 2; ++i) {
            BillData bill = tradeBill(i, sizes[i], QStringLiteral("G001"));
            const QString code = posting->save(bill);
            ms[i] = openMs(code, rounds);
            std::printf("open %d lines %s: %.1f ms\n", sizes[i], engine, ms[i]);
        }
        std::printf("ratio billopen %s: %.2f   (%.3f ms a line at 1,000 lines against %.3f ms at 100)\n", engine,
                    (ms[1] / sizes[1]) / (ms[0] / sizes[0]), ms[1] / sizes[1], ms[0] / sizes[0]);
        std::fflush(stdout);
    });
}
