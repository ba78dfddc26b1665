// The receivable statement and ledger over 100,000 audited deliveries (1,000 customers, one
// month), and the balance recalculation over 100,000 audited income bills and deposits (10
// accounts), each through its own query into a dataset with the page's footer sums, against
// the same rows read raw: the statement's own select read whole with the same columns summed;
// a grouped sum through the engine's own client library, `SUM ... GROUP BY UnitCode`, for the
// ledger; `SUM ... GROUP BY BankID` per flow table and the account updates for the recalculation. SQLite and (when VARNEL_PG_* name a
// server) PostgreSQL. Prints "ratio statement ENGINE: R", "ratio ledger ENGINE: R" and
// "ratio recalc ENGINE: R", and the statement's "first paint statement ENGINE: T ms"; also
// "ratio ledger-whole ENGINE: R", the ledger against its own select read whole.
//   bench_money [bills]
#include "bench/BenchMain.h"
#include "bench/RawClients.h"
#include "core/system/Globals.h"
#include "finance/AccountStatements.h"
#include "finance/MoneyFlows.h"

#include <map>

namespace {

constexpr int Customers = 1000, Accounts = 10;

// Deliveries, income bills and deposits made by the engine itself (not measured).
void generate(db::Connection &c, int bills)
{
    const QString day = seriesDay(c, QStringLiteral("2024-03-01"), QStringLiteral("00:00:00"), 31);
    db::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney, BankInitMoney) ") + series(Accounts)
           + QStringLiteral("SELECT 'B' || i, '622' || i, 0, 0 FROM n"));
    c.exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, SXMan, OperMan, SHMan, BillMoney, "
                          "NotGetMoney, GetedMoney, IsSH) ")
           + series(bills)
           + QStringLiteral("SELECT 'SX.' || i, %1, 'K' || (i % %2), 'C' || (i % %2), 'E' || (i % 7), 'op', 'op', "
                            "100 + (i % 50), i % 3, i % 40, i >= 0 FROM n")
                 .arg(day)
                 .arg(Customers));
    const int half = bills / 2;
    c.exec(QStringLiteral("INSERT INTO SRDJ (BillCode, dDate, BankID, BillMoney, IsSH) ") + series(half)
           + QStringLiteral("SELECT 'SR.' || i, %1, i % %2 + 1, 10 + (i % 9) * 0.25, i >= 0 FROM n").arg(day).arg(Accounts));
    c.exec(QStringLiteral("INSERT INTO InBank (BillCode, dDate, BankID, InMoney, IsSH) ") + series(bills - half)
           + QStringLiteral("SELECT 'IB.' || i, %1, i % %2 + 1, 5 + (i % 7) * 0.5, i >= 0 FROM n").arg(day).arg(Accounts));
    t.commit();
    c.exec(QStringLiteral("ANALYZE"));
}

// Opens the statement as the page does (in chunks, the whole set read at once after the
// first screen) and sums its footers; `firstPaint`, when given, keeps the fastest time to
// the first screen.
double opened(db::Connection &c, const Settlement::Statement &s, const QStringList &footers, int *rows,
              double *firstPaint = nullptr)
{
    db::DataSet ds(&c);
    ds.setReadInChunks(true);
    ds.setCommandText(s.sql);
    for (const auto &[name, value] : s.binds)
        ds.bind(name, value);
    const double open = seconds([&] { ds.Open(); });
    if (firstPaint)
        *firstPaint = std::min(*firstPaint, open);
    ds.FetchAll();
    *rows = ds.RecordCount();
    return footerSums(ds, footers);
}

// The statement's rows read by its own select, the footer columns summed.
double rawStatement(db::Connection &c, const Settlement::Statement &s, const QStringList &footers)
{
    db::Query q(c, s.sql);
    q.binds(s.binds);
    q.exec();
    std::vector<int> cols;
    for (const QString &f : footers)
        cols.push_back(q.indexOf(f));
    std::vector<db::Money> sums(cols.size());
    while (q.next())
        for (size_t i = 0; i < cols.size(); ++i)
            sums[i] += q.money(cols[i]);
    double total = 0;
    for (const db::Money &m : sums)
        total += m.toDouble();
    return total;
}

// The floors: a grouped sum read whole (keys kept, sums added), and the recalculation's sums
// per flow table with the account updates.
struct Floor {
    std::function<double(const char *sql)> grouped;
    std::function<void()> recalc;
};

const char *const GroupedSql = "SELECT UnitCode, SUM(BillMoney), SUM(GetedMoney) FROM SXCH WHERE IsSH = %1 "
                               "AND dDate >= '2024-03-01' AND dDate < '2024-04-01' GROUP BY UnitCode";

Floor sqliteFloor(const QString &file)
{
    auto lite = std::make_shared<Lite>(file);
    Floor f;
    f.grouped = [lite](const char *sql) {
        sqlite3_stmt *st = lite->prepare(sql);
        double total = 0;
        std::vector<QString> keep;
        while (sqlite3_step(st) == SQLITE_ROW) {
            keep.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            total += sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2);
        }
        sqlite3_finalize(st);
        return total;
    };
    f.recalc = [lite] {
        lite->exec("BEGIN");
        std::map<int, double> sums;
        for (const char *sql : {"SELECT BankID, SUM(BillMoney) FROM SRDJ WHERE IsSH = 1 GROUP BY BankID",
                                "SELECT BankID, SUM(InMoney) FROM InBank WHERE IsSH = 1 GROUP BY BankID"}) {
            sqlite3_stmt *st = lite->prepare(sql);
            while (sqlite3_step(st) == SQLITE_ROW)
                sums[sqlite3_column_int(st, 0)] += sqlite3_column_double(st, 1);
            sqlite3_finalize(st);
        }
        sqlite3_stmt *up = lite->prepare("UPDATE ZlBank SET BankMoney = ? WHERE iID = ?");
        for (const auto &[id, sum] : sums) {
            sqlite3_bind_double(up, 1, sum);
            sqlite3_bind_int(up, 2, id);
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(up);
        lite->exec("COMMIT");
    };
    return f;
}

Floor pgFloor(const db::ConnectParams &p)
{
    auto pg = std::make_shared<Pg>(p);
    Floor f;
    f.grouped = [pg](const char *sql) {
        PGresult *r = PQexec(pg->conn, sql);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw db::DbError(QString::fromUtf8(PQerrorMessage(pg->conn)));
        double total = 0;
        std::vector<QString> keep;
        for (int row = 0; row < PQntuples(r); ++row) {
            keep.push_back(QString::fromUtf8(PQgetvalue(r, row, 0)));
            total += std::atof(PQgetvalue(r, row, 1)) + std::atof(PQgetvalue(r, row, 2));
        }
        PQclear(r);
        return total;
    };
    f.recalc = [pg] {
        pg->exec("BEGIN");
        std::map<int, double> sums;
        for (const char *sql : {"SELECT BankID, SUM(BillMoney) FROM SRDJ WHERE IsSH = TRUE GROUP BY BankID",
                                "SELECT BankID, SUM(InMoney) FROM InBank WHERE IsSH = TRUE GROUP BY BankID"}) {
            PGresult *r = PQexec(pg->conn, sql);
            for (int row = 0; row < PQntuples(r); ++row)
                sums[std::atoi(PQgetvalue(r, row, 0))] += std::atof(PQgetvalue(r, row, 1));
            PQclear(r);
        }
        for (const auto &[id, sum] : sums) {
            const QByteArray money = QByteArray::number(sum, 'f', 4), key = QByteArray::number(id);
            const char *values[] = {money.constData(), key.constData()};
            pg->check(PQexecParams(pg->conn, "UPDATE ZlBank SET BankMoney = $1 WHERE iID = $2", 2, nullptr, values, nullptr,
                                   nullptr, 0));
        }
        pg->exec("COMMIT");
    };
    return f;
}

void run(const char *engine, db::Connection &c, int bills, const Floor &floor)
{
    generate(c, bills);
    const bool lite = c.engine() == db::Engine::SQLite;
    const QByteArray grouped = QString::fromLatin1(GroupedSql).arg(lite ? QStringLiteral("1") : QStringLiteral("TRUE")).toUtf8();
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    using Side = Settlement::Side;
    using State = AccountStatements::State;

    int rows = 0;
    double ourSum = 0, floorSum = 0, firstPaint = 1e30;
    const double statement = best(3, [&] {
        ourSum = opened(c, AccountStatements::statement(Side::Sales, from, to, {}, {}, State::All),
                        {AccountStatements::dueTitle(Side::Sales), QStringLiteral("已结算金额"), QStringLiteral("未结算金额")},
                        &rows, &firstPaint);
    });
    // The statement's floor reads the rows it lists, by its own select, and sums the same columns.
    const double rawRows = best(3, [&] {
        floorSum = rawStatement(c, AccountStatements::statement(Side::Sales, from, to, {}, {}, State::All),
                                {AccountStatements::dueTitle(Side::Sales), QStringLiteral("已结算金额"),
                                 QStringLiteral("未结算金额")});
    });
    std::printf("%-10s statement, %d rows: %.3f s, raw rows %.3f s (%.2f / %.2f)\n", engine, rows, statement, rawRows,
                ourSum, floorSum);
    printRatio("statement", engine, statement, rawRows);
    std::printf("first paint statement %s: %.1f ms\n", engine, firstPaint * 1e3);
    const double raw = best(3, [&] { floorSum = floor.grouped(grouped.constData()); });

    const double ledger = best(3, [&] {
        ourSum = opened(c, AccountStatements::ledger(Side::Sales, from, to, State::All),
                        {QStringLiteral("BillMoney"), QStringLiteral("GetedMoney"), QStringLiteral("NoGetMoney")}, &rows);
    });
    std::printf("%-10s ledger, %d rows: %.3f s, raw grouped sum %.3f s\n", engine, rows, ledger, raw);
    printRatio("ledger", engine, ledger, raw);
    // The page against its own select read whole, as the statement is measured.
    const double rawLedger = best(3, [&] {
        floorSum = rawStatement(c, AccountStatements::ledger(Side::Sales, from, to, State::All),
                                {QStringLiteral("BillMoney"), QStringLiteral("GetedMoney"), QStringLiteral("NoGetMoney")});
    });
    printRatio("ledger-whole", engine, ledger, rawLedger);

    const double recalc = best(3, [&] { MoneyFlows::recalculate(c); });
    const double rawRecalc = best(3, [&] { floor.recalc(); });
    std::printf("%-10s recalculation over %d flows: %.3f s, raw %.3f s\n", engine, bills, recalc, rawRecalc);
    printRatio("recalc", engine, recalc, rawRecalc);
}

} // namespace

int main(int argc, char **argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 100000;
    G.LoginUserName = QStringLiteral("操作员");
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_money"), .now = QDateTime(QDate(2024, 4, 2), QTime(9, 0))},
                    [&](const char *engine, db::Connection &c) {
                        const bool lite = c.engine() == db::Engine::SQLite;
                        run(engine, c, bills, lite ? sqliteFloor(c.params().file) : pgFloor(c.params()));
                    });
}
