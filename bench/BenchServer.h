#pragma once
// The PostgreSQL side of a benchmark: a fresh account set on the server VARNEL_PG_* name,
// dropped again afterwards.
#include "core/data/Schema.h"
#include "platform/db/Connection.h"

#include <QString>
#include <cstdio>
#include <functional>

// The server VARNEL_PG_* name, on its database "postgres"; false (said once) when none is named.
inline bool benchServer(db::ConnectParams *p)
{
    const QByteArray port = qgetenv("VARNEL_PG_PORT");
    if (port.isEmpty()) {
        std::printf("PostgreSQL: not measured (set VARNEL_PG_HOST, VARNEL_PG_PORT, VARNEL_PG_USER, VARNEL_PG_PASSWORD)\n");
        return false;
    }
    p->engine = db::Engine::PostgreSQL;
    p->host = QString::fromLocal8Bit(qgetenv("VARNEL_PG_HOST"));
    p->port = port.toInt();
    p->user = QString::fromLocal8Bit(qgetenv("VARNEL_PG_USER"));
    p->password = QString::fromLocal8Bit(qgetenv("VARNEL_PG_PASSWORD"));
    p->database = QStringLiteral("postgres");
    return true;
}

// An empty database of that name on the server (one left by a broken run dropped first),
// and how to reach it.
inline db::ConnectParams emptyDatabase(db::Connection &admin, const db::ConnectParams &server, const QString &database)
{
    // The name comes from the benchmark's own code.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
    admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database));
    db::ConnectParams b = server;
    b.database = database;
    return b;
}

// Runs the measures on a fresh account set; 0 when done or when no server is named, 1 on a
// database failure (reported).
inline int onBenchServer(const QString &database, const std::function<void(db::Connection &)> &measures)
{
    db::ConnectParams p;
    if (!benchServer(&p))
        return 0;
    try {
        db::Connection admin;
        admin.open(p);
        {
            const db::ConnectParams b = emptyDatabase(admin, p, database);
            db::Connection c;
            c.open(b);
            Schema::create(c, Schema::Scope::AccountSet);
            measures(c);
        }
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
        return 1;
    }
    return 0;
}
