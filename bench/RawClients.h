#pragma once
// The engines' own clients, the floors of the benchmarks: SQLite's C API and libpq, each on
// a connection of its own. Link PkgConfig::SQLITE3 and PkgConfig::LIBPQ.
#include "bench/BenchMain.h"
#include "core/bill/BillPosting.h"
#include "core/bill/CostRules.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"

#include <map>

#include <QString>
#include <libpq-fe.h>
#include <sqlite3.h>

struct Lite {
    sqlite3 *db = nullptr;
    explicit Lite(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        exec("PRAGMA foreign_keys = ON");
    }
    ~Lite() { sqlite3_close(db); }
    void exec(const char *sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        return st;
    }
};

struct Pg {
    PGconn *conn = nullptr;
    explicit Pg(const db::ConnectParams &p)
    {
        const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), dbname = p.database.toUtf8(),
                         user = p.user.toUtf8(), password = p.password.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char *values[] = {host.constData(), port.constData(), dbname.constData(), user.constData(),
                                password.constData(), nullptr};
        conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn) != CONNECTION_OK)
            throw db::DbError(QString::fromUtf8(PQerrorMessage(conn)));
    }
    ~Pg() { PQfinish(conn); }
    void check(PGresult *r)
    {
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_PIPELINE_SYNC) {
            const QString why = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw db::DbError(why);
        }
        PQclear(r);
    }
    void exec(const char *sql) { check(PQexec(conn, sql)); }
};


// The floor of audits: a bill flagged audited and its stock rows moved (with their new cost
// where the bill sets it, and the goods' name the posting copies), the values worked out
// beforehand, as plain prepared statements of the layer (prepared once), one transaction per
// bill.
struct StockWrite {
    int ck;
    QString sp;
    double qty;
    bool withCost;
    db::Money cost;
    QString name;
};

struct RawAudit {
    RawAudit(db::Connection &c, const QString &table)
        : c(c),
          head(c, QStringLiteral("UPDATE %1 SET IsSH = :on, SHMan = :man WHERE BillCode = :c AND IsSH = :was").arg(table)),
          withCost(c, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q, SpMoney = :m, SpName = :n"
                                     " WHERE StockID = :ck AND SpCode = :sp")),
          qtyOnly(c, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q, SpName = :n"
                                    " WHERE StockID = :ck AND SpCode = :sp"))
    {
    }
    void post(const QString &code, const std::vector<StockWrite> &writes)
    {
        db::Transaction tx(c);
        head.bind(":on", true).bind(":man", G.LoginUserName).bind(":c", code).bind(":was", false).exec();
        for (const StockWrite &w : writes) {
            db::Query &q = w.withCost ? withCost : qtyOnly;
            q.bind(":q", w.qty);
            if (w.withCost)
                q.bind(":m", w.cost);
            q.bind(":n", w.name).bind(":ck", w.ck).bind(":sp", w.sp).exec();
        }
        tx.commit();
    }
    db::Connection &c;
    db::Query head, withCost, qtyOnly;
};

// Line i of sample bill n: one of `goods` sample goods items, its quantity, price and amount.
inline QVariantMap sampleLine(int n, int i, int goods)
{
    const int g = (n * 7 + i * 13) % goods;
    const double qty = 1 + (n + i) % 9;
    const db::Money price = db::Money::fromRaw(10000 + 37 * ((n + i) % 101));
    return {{QStringLiteral("SH"), i + 1},           {QStringLiteral("SpCode"), sampleCode(g)},
            {QStringLiteral("SpName"), sampleName(g)}, {QStringLiteral("SpQty"), qty},
            {QStringLiteral("SpPrice"), price.toVariant()}, {QStringLiteral("SpMoney"), price.mul(qty).toVariant()}};
}

// Sample trade bill n (a purchase receipt, a delivery): warehouse 1, the partner, sample lines
// priced in and out alike.
inline BillData tradeBill(int n, int lines, const QString &unit)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime())},
                {QStringLiteral("CKid"), 1},
                {QStringLiteral("UnitCode"), unit}};
    for (int i = 0; i < lines; ++i) {
        QVariantMap l = sampleLine(n, i, 200);
        l.insert(QStringLiteral("JK"), 1);
        l.insert(QStringLiteral("JKPrice"), l.value(QStringLiteral("SpPrice")));
        b.lines.push_back(l);
    }
    return b;
}

// An audit benchmark of a bill type with stock legs: bills of sample lines (their goods in
// stock beforehand in each warehouse, at cost 1) saved, then each audited through the posting
// and, cleared again, by the raw floor of the same row writes, the two in turns of bills;
// prints both times, their ratio and the round trips of one audit of 10 lines and of 100.
struct AuditBench {
    const char *name;                                   // "receiptaudit"
    BillDef def;
    std::function<BillData(int n, int lines)> make;     // bill n of that many lines
    std::vector<int> warehouses{1};
    int goods = 200;
    double count = 100;
};

inline void runAudits(const char *engine, db::Connection &c, const AuditBench &b, int bills, int lines)
{
    auto posting = b.def.posting(b.def, c);
    c.exec(QStringLiteral("DELETE FROM StockInfo"));
    for (int ck : b.warehouses)
        fillStock(c, {ck}, b.goods, b.count);
    QStringList codes;
    std::vector<BillData> stored;
    for (int n = 0; n < bills; ++n) {
        BillData d = b.make(n, lines);
        codes << posting->save(d);
        stored.push_back(posting->load(codes.back()));
    }
    analyze(c);

    // The floor: the same writes with the values worked out beforehand in memory.
    std::map<std::pair<int, QString>, std::pair<db::Money, db::Money>> stock;   // quantity, cost
    for (int ck : b.warehouses)
        for (int g = 0; g < b.goods; ++g)
            stock[{ck, sampleCode(g)}] = {db::Money::fromDouble(b.count), db::Money::fromInt(1)};
    std::vector<std::vector<StockWrite>> writes;
    for (const BillData &d : stored) {
        std::vector<StockWrite> w;
        for (const QVariantMap &l : d.lines)
            for (const StockLeg &leg : b.def.stockLegs) {
                const int ck = FieldOf(leg.warehouseFromLine ? l : d.header, leg.warehouseColumn).toInt();
                const QString sp = FieldOf(l, QStringLiteral("SpCode")).toString();
                auto &[q, cost] = stock[{ck, sp}];
                const db::Money qty = db::Money::fromDouble(FieldOf(l, leg.qtyColumn).toDouble() * leg.sign);
                const db::Money amount = db::Money::fromVariant(FieldOf(l, leg.amountColumn));
                const db::Money price = db::Money::fromVariant(FieldOf(l, leg.priceColumn));
                if (leg.cost == StockLeg::Adding)
                    cost = CostRules::adding(q, cost, qty, amount, price);
                else if (leg.cost == StockLeg::Removing)
                    cost = CostRules::removing(q, cost, -qty, amount, price);
                q += qty;
                w.push_back({ck, sp, qty.toDouble(), leg.cost != StockLeg::QuantityOnly, cost,
                             FieldOf(l, QStringLiteral("SpName")).toString()});
            }
        writes.push_back(w);
    }
    flushDisk();
    RawAudit raw(c, b.def.table);
    const auto [ours, floor] = inTurns(
        bills, TurnBills, [&](int i) { posting->audit(codes[i]); }, [&](int i) { raw.post(codes[i], writes[i]); },
        [&](int from, int to) { clearAudited(c, b.def.table, codes, from, to); });
    std::printf("%-10s audit of %d bills of %d lines (%s): %.3f s, raw writes %.3f s\n", engine, bills, lines, b.name,
                ours, floor);
    printRatio(b.name, engine, ours, floor);
    int extra = bills;
    printRoundTrips(b.name, engine, c, [&](int n) {
        BillData d = b.make(extra++, n);
        return posting->save(d);
    }, [&](const QString &code) { posting->audit(code); }, [&](const QString &code) { posting->unaudit(code); });
}
