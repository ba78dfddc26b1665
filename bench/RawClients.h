#pragma once
// The engines' own clients, the floors of the benchmarks: SQLite's C API and libpq, each on
// a connection of its own. Link PkgConfig::SQLITE3 and PkgConfig::LIBPQ.
#include "platform/db/Query.h"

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


// The floor of audits: each bill flagged audited and its stock rows moved (with their new
// cost where the bill sets it), the values worked out beforehand, as plain prepared
// statements of the layer, one transaction per bill.
struct StockWrite {
    int ck;
    QString sp;
    double qty;
    bool withCost;
    db::Money cost;
};

inline void rawAudits(db::Connection &c, const QString &table, const QStringList &codes,
                      const std::vector<std::vector<StockWrite>> &writes)
{
    db::Query head(c, QStringLiteral("UPDATE %1 SET IsSH = :on, SHMan = :man WHERE BillCode = :c").arg(table));
    db::Query withCost(c, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q, SpMoney = :m"
                                         " WHERE StockID = :ck AND SpCode = :sp"));
    db::Query qtyOnly(c, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q WHERE StockID = :ck AND SpCode = :sp"));
    for (int n = 0; n < int(writes.size()); ++n) {
        db::Transaction tx(c);
        head.bind(":on", true).bind(":man", QStringLiteral("操作员")).bind(":c", codes[n]).exec();
        for (const StockWrite &w : writes[n]) {
            db::Query &q = w.withCost ? withCost : qtyOnly;
            q.bind(":q", w.qty);
            if (w.withCost)
                q.bind(":m", w.cost);
            q.bind(":ck", w.ck).bind(":sp", w.sp).exec();
        }
        tx.commit();
    }
}
