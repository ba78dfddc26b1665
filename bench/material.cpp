// Audit, then un-audit, of saved material issues of 10 lines (2,000 goods, four warehouses,
// half the stock rows missing at first) through their posting, against the raw floor of the
// same postings in the engine's own client (SQLite's C API, libpq): the guarded header
// update and 20 stock writes (a row made when missing, else its count moved), statements
// prepared once on one connection kept for the run, one transaction per bill. Each side has
// goods and bills of its own, so each makes its own missing rows; the audit pass and then
// the un-audit pass run the two sides in turns of bills. SQLite and (when VARNEL_PG_* name a
// server) PostgreSQL. Prints
// "ratio material-issue-audit ENGINE: R" and "ratio material-issue-unaudit ENGINE: R".
//   bench_material [bills]
#include "bench/BenchMain.h"
#include "bench/RawClients.h"
#include "core/system/Globals.h"
#include "production/MaterialPosting.h"
#include "production/ProductionBills.h"

#include <string>

namespace {

const int Lines = 10, Half = 1000, Warehouses = 4;

QString goodsCode(int g) { return QStringLiteral("M%1").arg(g, 4, 10, QLatin1Char('0')); }

// Bill n of a side (0 ours, 1 the floor's): ten goods of the side's thousand, from one
// warehouse into the next.
BillData bill(int n, int side, int lines = Lines)
{
    BillData b;
    b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime())}, {"Man", QStringLiteral("张三")},
                {"LRMan", QStringLiteral("李四")}, {"CKid", 1 + n % Warehouses}, {"inCKID", 1 + (n + 1) % Warehouses},
                {"DepotID", 1}};
    for (int i = 0; i < lines; ++i) {
        const int g = side * Half + (n * 7 + i * 13) % Half;
        const double q = 1 + (n + i) % 5;
        b.lines.push_back({{"SH", i + 1}, {"SpCode", goodsCode(g)}, {"SpName", QStringLiteral("材料%1").arg(g)},
                           {"SpQty", q}, {"SpPrice", db::Money::fromInt(2).toVariant()},
                           {"SpMoney", db::Money::fromDouble(2 * q).toVariant()}});
    }
    return b;
}

// One bill's writes as the floor sends them: texts already UTF-8.
struct RawBill {
    std::string code;
    std::string from, to;
    std::vector<std::string> goods, names, qty;
    explicit RawBill(const QString &c, const BillData &b)
        : code(c.toStdString()), from(b.header.value("CKid").toString().toStdString()),
          to(b.header.value("inCKID").toString().toStdString())
    {
        for (const QVariantMap &l : b.lines) {
            goods.push_back(l.value("SpCode").toString().toStdString());
            names.push_back(l.value("SpName").toString().toStdString());
            qty.push_back(QString::number(l.value("SpQty").toDouble()).toStdString());
        }
    }
};

const char *const LiteFlag = "UPDATE LRCH SET IsSH = ?, SHMan = ? WHERE BillCode = ? AND IsSH = ?";
const char *const LiteStock = "INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (?, ?, ?, ?, 0) "
                              "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpCount = StockInfo.SpCount + excluded.SpCount";
const char *const PgFlag = "UPDATE LRCH SET IsSH = $1, SHMan = $2 WHERE BillCode = $3 AND IsSH = $4";
const char *const PgStock = "INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES ($1, $2, $3, $4, 0) "
                            "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpCount = StockInfo.SpCount + EXCLUDED.SpCount";

// Posts a bill (+1 audit, -1 un-audit) as the floor: SQLite's C API on a connection of its
// own to the same file.
struct LiteFloor {
    explicit LiteFloor(const QString &file) : l(file), flag(l.prepare(LiteFlag)), stock(l.prepare(LiteStock)) {}
    ~LiteFloor()
    {
        sqlite3_finalize(flag);
        sqlite3_finalize(stock);
    }
    void post(const RawBill &b, int direction)
    {
        l.exec("BEGIN IMMEDIATE");
        sqlite3_bind_int(flag, 1, direction > 0);
        sqlite3_bind_text(flag, 2, man.data(), int(man.size()), SQLITE_STATIC);
        sqlite3_bind_text(flag, 3, b.code.data(), int(b.code.size()), SQLITE_STATIC);
        sqlite3_bind_int(flag, 4, direction < 0);
        if (sqlite3_step(flag) != SQLITE_DONE || sqlite3_changes(l.db) != 1)
            throw db::DbError(QStringLiteral("floor: state"));
        sqlite3_reset(flag);
        for (size_t i = 0; i < b.goods.size(); ++i)
            for (const auto &[ck, sign] : {std::pair{&b.from, -1}, std::pair{&b.to, 1}}) {
                sqlite3_bind_int(stock, 1, std::stoi(*ck));
                sqlite3_bind_text(stock, 2, b.goods[i].data(), int(b.goods[i].size()), SQLITE_STATIC);
                sqlite3_bind_text(stock, 3, b.names[i].data(), int(b.names[i].size()), SQLITE_STATIC);
                sqlite3_bind_double(stock, 4, std::stod(b.qty[i]) * sign * direction);
                if (sqlite3_step(stock) != SQLITE_DONE)
                    throw db::DbError(QString::fromUtf8(sqlite3_errmsg(l.db)));
                sqlite3_reset(stock);
            }
        l.exec("COMMIT");
    }
    Lite l;
    sqlite3_stmt *flag, *stock;
    const std::string man = "甲";
};

// The same in libpq, one prepared statement each.
struct PgFloor {
    explicit PgFloor(const db::ConnectParams &params) : p(params)
    {
        p.check(PQprepare(p.conn, "flag", PgFlag, 4, nullptr));
        p.check(PQprepare(p.conn, "stock", PgStock, 4, nullptr));
    }
    void post(const RawBill &b, int direction)
    {
        p.exec("BEGIN");
        const char *fv[] = {direction > 0 ? "t" : "f", "甲", b.code.c_str(), direction < 0 ? "t" : "f"};
        PGresult *r = PQexecPrepared(p.conn, "flag", 4, fv, nullptr, nullptr, 0);
        if (std::string(PQcmdTuples(r)) != "1") {
            PQclear(r);
            throw db::DbError(QStringLiteral("floor: state"));
        }
        p.check(r);
        for (size_t i = 0; i < b.goods.size(); ++i)
            for (const auto &[ck, sign] : {std::pair{&b.from, -1}, std::pair{&b.to, 1}}) {
                const std::string q = std::to_string(std::stod(b.qty[i]) * sign * direction);
                const char *sv[] = {ck->c_str(), b.goods[i].c_str(), b.names[i].c_str(), q.c_str()};
                p.check(PQexecPrepared(p.conn, "stock", 4, sv, nullptr, nullptr, 0));
            }
        p.exec("COMMIT");
    }
    Pg p;
};

void run(const char *engine, db::Connection &c, int bills, const std::function<void(const RawBill &, int)> &floor)
{
    for (int id = 1; id <= Warehouses; ++id)
        c.exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"), {{":i", id}, {":n", QStringLiteral("仓库%1").arg(id)}});
    c.exec(QStringLiteral("INSERT INTO ZlEmployeeClass (MainID, ParentID, ClassName) VALUES (1, 0, '生产部')"));
    // Half the rows are there: every even goods item in every warehouse, on both sides.
    {
        db::Transaction t(c);
        db::Query ins(c, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :n, 100, 3)"));
        for (int g = 0; g < 2 * Half; g += 2)
            for (int s = 1; s <= Warehouses; ++s)
                ins.bind(QStringLiteral(":s"), s).bind(QStringLiteral(":c"), goodsCode(g))
                    .bind(QStringLiteral(":n"), QStringLiteral("材料%1").arg(g)).exec();
        t.commit();
    }
    const BillDef def = materialIssueBill();
    MaterialIssuePosting p(def, c);
    std::vector<QString> ours;
    std::vector<RawBill> floors;
    for (int n = 0; n < bills; ++n) {
        BillData mine = bill(n, 0), theirs = bill(n, 1);
        ours.push_back(p.save(mine));
        const QString code = p.save(theirs);
        floors.emplace_back(code, theirs);
    }
    analyze(c);

    const TurnTimes audits = inTurns(
        bills, TurnBills, [&](int i) { p.audit(ours[i]); }, [&](int i) { floor(floors[i], +1); });
    const TurnTimes unaudits = inTurns(
        bills, TurnBills, [&](int i) { p.unaudit(ours[i]); }, [&](int i) { floor(floors[i], -1); });
    const double ourAudit = audits.ours, rawAudit = audits.floor, ourUnaudit = unaudits.ours, rawUnaudit = unaudits.floor;

    // Both sides must have left the same books: every count back where it was.
    const int moved = c.scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE SpCount <> 0 AND SpCount <> 100")).toInt();
    std::printf("%-10s %d issues of %d lines: audit %.3f s (raw %.3f s), un-audit %.3f s (raw %.3f s)%s\n", engine, bills,
                Lines, ourAudit, rawAudit, ourUnaudit, rawUnaudit, moved ? "  STOCK DIFFERS" : "");
    printRatio("material-issue-audit", engine, ourAudit, rawAudit);
    printRatio("material-issue-unaudit", engine, ourUnaudit, rawUnaudit);
    int extra = bills;
    printRoundTrips("material-issue", engine, c, [&](int lines) {
        BillData b = bill(extra++, 0, lines);
        return p.save(b);
    }, [&](const QString &code) { p.audit(code); }, [&](const QString &code) { p.unaudit(code); });
}

} // namespace

int main(int argc, char **argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 10000;
    G.LoginUserName = QStringLiteral("甲");
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_material"), .sqliteMemory = "SQLite-shm"},
                    [bills](const char *engine, db::Connection &c) {
                        if (c.engine() == db::Engine::SQLite) {
                            LiteFloor f(c.params().file);
                            run(engine, c, bills, [&f](const RawBill &b, int d) { f.post(b, d); });
                            return;
                        }
                        PgFloor f(c.params());
                        run(engine, c, bills, [&f](const RawBill &b, int d) { f.post(b, d); });
                    });
}
