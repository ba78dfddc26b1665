// Audit of sales receipts through their posting (guarded state change, the stored lines
// read, each named delivery's settled amount and the account moved by relative updates)
// against the raw floor: the same reads and writes as plain prepared statements, one
// transaction per receipt, the two in turns of receipts (each receipt audited by both, its
// flag cleared between). SQLite and (when VARNEL_PG_* name a server) PostgreSQL.
// Prints "ratio settlement-audit ENGINE: R" with both times, and the round trips of one audit.
//   bench_settlement [receipts] [lines]
#include "bench/BenchMain.h"
#include "core/bill/BillPosting.h"
#include "finance/SettlementBills.h"

namespace {

constexpr int Deliveries = 2000;

QString delivery(int d) { return QStringLiteral("SX.20240301-%1").arg(d, 5, 10, QLatin1Char('0')); }

void run(const char *engine, db::Connection &c, int receipts, int lines)
{
    const BillDef def = SettlementBills::receipts();
    auto posting = def.posting(def, c);
    int bank = 0;
    {
        db::Transaction t(c);
        c.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K1', '客户')"));
        c.exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode) VALUES ('A', '6222')"));
        bank = c.scalar(QStringLiteral("SELECT iID FROM ZlBank")).toInt();
        for (int d = 0; d < Deliveries; ++d)
            c.exec(QStringLiteral("INSERT INTO SXCH (BillCode, UnitCode, BillMoney, NotGetMoney, GetedMoney, IsSH) "
                                  "VALUES (:c, 'K1', 1000, 0, 0, :t)"),
                   {{":c", delivery(d)}, {":t", true}});
        t.commit();
    }
    auto receipt = [&](int n, int lines) {
        BillData b;
        b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime())},
                    {QStringLiteral("UnitCode"), QStringLiteral("K1")},
                    {QStringLiteral("BankID"), bank}};
        for (int i = 0; i < lines; ++i)
            b.lines.push_back({{QStringLiteral("SH"), i + 1},
                               {QStringLiteral("BusBillCode"), delivery((n * 7 + i * 13) % Deliveries)},
                               {QStringLiteral("BillType"), QStringLiteral("销售出货单")},
                               {QStringLiteral("ThisGet"), db::Money::fromRaw(10000 + 37 * ((n + i) % 101)).toVariant()}});
        return posting->save(b);
    };
    QStringList codes;
    for (int n = 0; n < receipts; ++n)
        codes << receipt(n, lines);
    analyze(c);

    db::Query head(c, QStringLiteral("UPDATE SXSK SET IsSH = :on, SHMan = :man WHERE BillCode = :c AND IsSH = :was"));
    db::Query read(c, QStringLiteral("SELECT BusBillCode, ThisGet FROM SXSK_2 WHERE BillCode = :c ORDER BY SH"));
    db::Query settle(c, QStringLiteral("UPDATE SXCH SET GetedMoney = GetedMoney + :m WHERE BillCode = :c AND IsSH = :on"));
    db::Query account(c, QStringLiteral("UPDATE ZlBank SET BankMoney = COALESCE(BankMoney, 0) + :m WHERE iID = :id"));
    const auto rawAudit = [&](const QString &code) {
        db::Transaction tx(c);
        if (head.bind(":on", true).bind(":man", QStringLiteral("操作员")).bind(":c", code).bind(":was", false).exec() != 1)
            std::abort();
        read.bind(":c", code).exec();
        db::Money total;
        std::vector<std::pair<QString, db::Money>> named;
        while (read.next()) {
            named.emplace_back(read.value(0).toString(), read.money(1));
            total += read.money(1);
        }
        for (const auto &[bill, amount] : named)
            settle.bind(":m", amount).bind(":c", bill).bind(":on", true).exec();
        account.bind(":m", total).bind(":id", bank).exec();
        tx.commit();
    };
    const auto [ours, floor] = inTurns(
        receipts, TurnBills, [&](int i) { posting->audit(codes[i]); }, [&](int i) { rawAudit(codes[i]); },
        [&](int from, int to) { clearAudited(c, QStringLiteral("SXSK"), codes, from, to); });
    std::printf("%-10s audit of %d receipts of %d lines: %.3f s, raw statements %.3f s\n", engine, receipts, lines,
                ours, floor);
    printRatio("settlement-audit", engine, ours, floor);
    int extra = receipts;
    printRoundTrips("settlement-audit", engine, c, [&](int n) { return receipt(extra++, n); },
                    [&](const QString &code) { posting->audit(code); },
                    [&](const QString &code) { posting->unaudit(code); });
}

} // namespace

int main(int argc, char **argv)
{
    return runAuditBench(argc, argv, {.database = QStringLiteral("varnel_bench_settlement")}, 10000, 5, run);
}
