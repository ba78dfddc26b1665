// Backup and restore of an account set with many bill lines, against the raw floor: a plain
// file copy on SQLite, bare pg_dump / pg_restore on PostgreSQL (when VARNEL_PG_* name a server).
//   bench_backup [lines]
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

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void report(const char *name, const char *engine, double ours, double floor)
{
    std::printf("ratio %s %s: %.2f\n", name, engine, floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

bool bare(const QString &tool, const QStringList &args, const db::ConnectParams &p)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    proc.setProcessEnvironment(env);
    proc.start(Backup::toolPath(tool), QStringList{QStringLiteral("-h"), p.host, QStringLiteral("-p"), QString::number(p.port),
                                                   QStringLiteral("-U"), p.user} + args);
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
        db::Connection c;
        c.open({db::Engine::SQLite, set});
        fill(c, lines);
    }
    const QString copy = dir.path() + QStringLiteral("/copy.MDB");
    const QString ours = dir.path() + QStringLiteral("/ours.MDB");
    const double floorCopy = seconds([&] { QFile::copy(set, copy); });
    const double backup = seconds([&] {
        if (!Backup::copySQLite(set, ours).ok)
            std::fprintf(stderr, "backup failed\n");
    });
    report("backup", "SQLite", backup, floorCopy);
    const double floorRestore = seconds([&] {
        QFile::remove(copy);
        QFile::copy(ours, copy);
    });
    const double restore = seconds([&] {
        if (!Backup::restoreSQLite(ours, set).ok)
            std::fprintf(stderr, "restore failed\n");
    });
    report("restore", "SQLite", restore, floorRestore);

    const QByteArray port = qgetenv("VARNEL_PG_PORT");
    if (port.isEmpty()) {
        std::printf("PostgreSQL: not measured (set VARNEL_PG_HOST, VARNEL_PG_PORT, VARNEL_PG_USER, VARNEL_PG_PASSWORD)\n");
        return 0;
    }
    db::ConnectParams p;
    p.engine = db::Engine::PostgreSQL;
    p.host = QString::fromLocal8Bit(qgetenv("VARNEL_PG_HOST"));
    p.port = port.toInt();
    p.user = QString::fromLocal8Bit(qgetenv("VARNEL_PG_USER"));
    p.password = QString::fromLocal8Bit(qgetenv("VARNEL_PG_PASSWORD"));
    p.database = QStringLiteral("postgres");
    const QString name = QStringLiteral("varnel_bench_backup");
    try {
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
        report("backup", "PostgreSQL", dump, floorDump);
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
        report("restore", "PostgreSQL", load, floorLoad);
        AccountSetFactory::dropServerDatabase(p, name);
        AccountSetFactory::dropServerDatabase(p, name + QStringLiteral("_bare"));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
        return 1;
    }
    return 0;
}
