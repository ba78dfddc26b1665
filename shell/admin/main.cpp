// varnel-admin: builds account-set databases from the schema.
//   varnel-admin make-local DATA_DIR
//       the files an installation ships: TvSale.MDB, 默认账套.MDB, MultiDB.MDB
//   varnel-admin create-server NAME [NOTE] --host H --port P --user U [--maintenance-db postgres]
//       a PostgreSQL account set, listed in MutilDB (the password comes from PGPASSWORD)
//   varnel-admin create-server-list --host H --port P --user U
//   varnel-admin backup NAME FILE --host H --port P --user U
//       a checked custom-format dump of the server account set; FILE must not exist
//   varnel-admin restore NAME FILE --host H --port P --user U
//       replaces the set by the dump, refused while anybody uses the set
//   varnel-admin serve-backups --folder F --port P [--host H --db-port P --user U]
//       the hosted mode's backup download service
#include "core/data/ServerConnection.h"
#include "shell/AccountSetFactory.h"
#include "shell/Backup.h"
#include "shell/HostedBackup.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: varnel-admin make-local DATA_DIR\n"
                 "       varnel-admin create-server NAME [NOTE] --host H --port P --user U [--maintenance-db DB]\n"
                 "       varnel-admin create-server-list --host H --port P --user U [--maintenance-db DB]\n"
                 "       varnel-admin backup NAME FILE --host H --port P --user U\n"
                 "       varnel-admin restore NAME FILE --host H --port P --user U\n"
                 "       varnel-admin serve-backups --folder F --port P [--host H --db-port P --user U]\n"
                 "The server password is taken from the environment variable PGPASSWORD.\n");
    return 2;
}

db::ConnectParams serverParams(QStringList &args)
{
    db::ConnectParams p;
    p.engine = db::Engine::PostgreSQL;
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("postgres");
    p.database = QStringLiteral("postgres");
    p.password = QString::fromLocal8Bit(qgetenv("PGPASSWORD"));
    for (int i = 0; i + 1 < args.size();) {
        const QString a = args[i];
        if (a == QLatin1String("--host")) p.host = args[i + 1];
        else if (a == QLatin1String("--port") || a == QLatin1String("--db-port")) p.port = args[i + 1].toInt();
        else if (a == QLatin1String("--user")) p.user = args[i + 1];
        else if (a == QLatin1String("--maintenance-db")) p.database = args[i + 1];
        else { ++i; continue; }
        args.remove(i, 2);
    }
    return p;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A server may hold the lists of more than one installation.
    if (qEnvironmentVariableIsSet("VARNEL_LIST_DATABASE"))
        ServerConnection::setListDatabaseOverride(qEnvironmentVariable("VARNEL_LIST_DATABASE"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();
    try {
        if (cmd == QLatin1String("make-local") && args.size() == 1) {
            AccountSetFactory::createLocalInstallation(args[0]);
        } else if (cmd == QLatin1String("create-server")) {
            const db::ConnectParams p = serverParams(args);
            if (args.isEmpty() || args.size() > 2)
                return usage();
            AccountSetFactory::createServerAccountSet(p, args[0], args.value(1));
        } else if (cmd == QLatin1String("create-server-list")) {
            AccountSetFactory::createServerList(serverParams(args));
        } else if (cmd == QLatin1String("backup") || cmd == QLatin1String("restore")) {
            const db::ConnectParams p = serverParams(args);
            if (args.size() != 2)
                return usage();
            const Backup::Result r = cmd == QLatin1String("backup") ? Backup::dumpPostgres(p, args[0], args[1])
                                                                     : Backup::restorePostgres(p, args[0], args[1]);
            if (!r.ok) {
                std::fprintf(stderr, "varnel-admin: %s\n", r.reason.toUtf8().constData());
                return 1;
            }
        } else if (cmd == QLatin1String("serve-backups")) {
            QString folder;
            int port = HostedBackup::Port;
            for (int i = 0; i + 1 < args.size();) {
                if (args[i] == QLatin1String("--folder")) folder = args[i + 1];
                else if (args[i] == QLatin1String("--port")) port = args[i + 1].toInt();
                else { ++i; continue; }
                args.remove(i, 2);
            }
            const db::ConnectParams p = serverParams(args);
            if (folder.isEmpty() || port <= 0 || port > 65535 || !args.isEmpty())
                return usage();
            return HostedBackup::serve(folder, quint16(port), p) ? 0 : 1;
        } else {
            return usage();
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "varnel-admin: %s\n", e.what());
        return 1;
    }
    return 0;
}
