// Backup and restore of an account set with many bill lines, against the raw floor of the same
// work: on SQLite the engine's compacted copy and integrity checks through its C API, on
// PostgreSQL (when VARNEL_PG_* name a server) bare pg_dump / pg_restore. Prints each ratio
// with both times.
//   bench_backup [lines]
#include "bench/RawClients.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "shell/AccountSetFactory.h"
#include "shell/AllTables.h"
#include "shell/Backup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Both statements write ten lines to a bill: 25 lines give XS0 and XS1 with SH 0 to 9 and XS2 with
// SH 0 to 4. Only SXCH_2 is filled, as no headers are needed to give the copy its bulk. The rows
// come from one statement inside the engine, so no row travels from the client.
void fill(db::Connection &c, int lines)
{
    const QString sql = Dialect::pick(
        c,
        QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i + 1 < :n) SELECT 'XS' || (i / 10), i % 10 FROM n"),
        QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH) SELECT 'XS' || (i / 10), i % 10 FROM generate_series(0, :n - 1) i"));
    db::Transaction t(c);
    c.exec(sql, {{":n", lines}});
    t.commit();
}

// The SQLite floor, in SQLite's C API: a compacted copy made by the engine, then read through
// by its integrity check, as a backup and a restore make and check theirs.
void liteCopy(const QString &from, const QString &to)
{
    Lite l(from);
    // VACUUM INTO refuses a target that already holds data, so each copy in main() goes to a file
    // name not used before in its temporary folder.
    sqlite3_stmt *st = l.prepare("VACUUM INTO ?");
    const QByteArray target = to.toUtf8();
    // SQLITE_STATIC tells SQLite not to copy the text, so `target` has to stay alive until the
    // statement has been stepped.
    sqlite3_bind_text(st, 1, target.constData(), int(target.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    // Finalized before the result is judged, so that the throw below leaves no open statement
    // behind; sqlite3_close in Lite's destructor would refuse to close a connection that still has
    // one.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(l.db)));
}

void liteCheck(const QString &file)
{
    Lite l(file);
    sqlite3_stmt *st = l.prepare("PRAGMA integrity_check");
    // integrity_check answers with the single row "ok" when it finds nothing, and with rows
    // describing the damage otherwise, so the first row decides.
    const bool ok = sqlite3_step(st) == SQLITE_ROW
                    && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!ok)
        throw db::DbError(QStringLiteral("floor: integrity"));
}

bool bare(const QString &tool, const QStringList &args, const db::ConnectParams &p)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment because the tools take none on the command line
    // and would otherwise ask for it.
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    proc.setProcessEnvironment(env);
    proc.start(Backup::toolPath(tool), QStringList{QStringLiteral("-h"), p.host, QStringLiteral("-p"), QString::number(p.port),
                                                   QStringLiteral("-U"), p.user} + args);
    // -1 lifts QProcess's default limit of 30 seconds, which a dump of a large set can exceed.
    proc.waitForFinished(-1);
    return proc.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    declareAccountSetSchema();
    QTemporaryDir dir;
    const QString set = dir.path() + QStringLiteral("/bench.MDB");
    Schema::createSQLiteFile(set, Schema::Scope::AccountSet);
    {
        // The scope ends the filling connection before the timed copies open the same file.
        db::Connection c;
        c.open({db::Engine::SQLite, set});
        fill(c, lines);
    }
    const QString copy = dir.path() + QStringLiteral("/copy.MDB");
    const QString ours = dir.path() + QStringLiteral("/ours.MDB");
    // A backup: the copy made and checked. A restore: the backup checked, copied back, the copy
    // checked, and checked again once in place.
    const double floorCopy = seconds([&] {
        liteCopy(set, copy);
        liteCheck(copy);
    });
    const double backup = seconds([&] {
        if (!Backup::copySQLite(set, ours).ok)
            std::fprintf(stderr, "backup failed\n");
    });
    printRatio("backup", "SQLite", backup, floorCopy);
    const QString back = dir.path() + QStringLiteral("/back.MDB");
    const double floorRestore = seconds([&] {
        liteCheck(copy);
        liteCopy(copy, back);
        liteCheck(back);
        liteCheck(back);
    });
    // Comes after both SQLite copies because it restores over `set`, which they read. Each side
    // restores its own backup: the floor `copy`, the program `ours`.
    const double restore = seconds([&] {
        if (!Backup::restoreSQLite(ours, set).ok)
            std::fprintf(stderr, "restore failed\n");
    });
    printRatio("restore", "SQLite", restore, floorRestore);

    db::ConnectParams p;
    if (!benchServer(&p))
        return 0;
    const QString name = QStringLiteral("varnel_bench_backup");
    try {
        // Databases left by a run that stopped halfway would make the CREATE DATABASE statements
        // below fail. The pair of drops at the end is skipped on a database error, so this is
        // where such leftovers go.
        AccountSetFactory::dropServerDatabase(p, name);
        AccountSetFactory::dropServerDatabase(p, name + QStringLiteral("_bare"));
        {
            db::Connection admin;
            admin.open(p);
            admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
            db::Connection c;
            c.open(AccountSetFactory::onDatabase(p, name));
            Schema::create(c, Schema::Scope::AccountSet);
            fill(c, lines);
        }
        const QString bareFile = dir.path() + QStringLiteral("/bare.Bak");
        const QString ourFile = dir.path() + QStringLiteral("/ours.Bak");
        const double floorDump = seconds([&] {
            bare(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), bareFile, name}, p);
        });
        const double dump = seconds([&] {
            if (!Backup::dumpPostgres(p, name, ourFile).ok)
                std::fprintf(stderr, "pg backup failed\n");
        });
        printRatio("backup", "PostgreSQL", dump, floorDump);
        // Creating the empty target counts as part of the floor's restore. pg_restore is then
        // pointed at it with -d, which loads the dump directly.
        const double floorLoad = seconds([&] {
            {
                db::Connection admin;
                admin.open(p);
                admin.exec(QStringLiteral("CREATE DATABASE %1_bare ENCODING 'UTF8' TEMPLATE template0").arg(name));
            }
            bare(QStringLiteral("pg_restore"), {QStringLiteral("-d"), name + QStringLiteral("_bare"), bareFile}, p);
        });
        const double load = seconds([&] {
            const Backup::Result r = Backup::restorePostgres(p, name, ourFile);
            if (!r.ok)
                std::fprintf(stderr, "pg restore failed: %s\n", r.reason.toUtf8().constData());
        });
        printRatio("restore", "PostgreSQL", load, floorLoad);
        AccountSetFactory::dropServerDatabase(p, name);
        AccountSetFactory::dropServerDatabase(p, name + QStringLiteral("_bare"));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
        return 1;
    }
    return 0;
}
