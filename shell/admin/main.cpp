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
//   varnel-admin serve-backups --folder F [--port P] [--listen ADDRESS] [--key-file K]
//                              [--host H --db-port P --user U]
//       the hosted mode's backup download service, on 127.0.0.1 unless told another address;
//       its key is the sealed text of K (made by seal-key) or $VARNEL_BACKUP_KEY
//   varnel-admin seal-key K
//       writes the key ($VARNEL_BACKUP_KEY, else the first line read) sealed into K
//   varnel-admin make-templates EXCEL_DIR
//       the Excel import templates shipped in resources/Excel
#include "basicdata/ExcelImport.h"
#include "core/data/ServerConnection.h"
#include "shell/AccountSetFactory.h"
#include "shell/Backup.h"
#include "shell/HostedBackup.h"

#include "core/system/Crypto.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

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
                 "       varnel-admin serve-backups --folder F [--port P] [--listen ADDRESS] [--key-file K]\n"
                 "                                  [--host H --db-port P --user U]\n"
                 "       varnel-admin seal-key K\n"
                 "       varnel-admin make-templates EXCEL_DIR\n"
                 "The server password is taken from the environment variable PGPASSWORD, the backup\n"
                 "service's key from the sealed file K or the environment variable VARNEL_BACKUP_KEY.\n"
                 "A server other than this machine's loopback is reached over TLS: --ca-file F has its\n"
                 "certificate and name checked against the CA certificate F; --without-tls yes reaches a\n"
                 "server without TLS (the password is then never sent readable: SCRAM only).\n");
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
        else if (a == QLatin1String("--ca-file")) p.caFile = args[i + 1];
        else if (a == QLatin1String("--without-tls") && args[i + 1] == QLatin1String("yes")) p.withoutTls = true;
        else { ++i; continue; }
        args.remove(i, 2);
    }
    return p;
}

// The backup service's key: the sealed text of the file, else the environment's.
QString backupKey(const QString &file, QString *why)
{
    if (file.isEmpty()) {
        const QString key = qEnvironmentVariable("VARNEL_BACKUP_KEY");
        if (key.isEmpty())
            *why = QStringLiteral("serve-backups needs a key: --key-file K (see seal-key) or VARNEL_BACKUP_KEY");
        return key;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = file + QStringLiteral(": ") + f.errorString();
        return {};
    }
    const QString stored = QString::fromUtf8(f.readAll()).trimmed();
    if (!Crypto::isSealed(stored)) {
        *why = file + QStringLiteral(": the key is not sealed (make the file with seal-key)");
        return {};
    }
    const QString key = Crypto::unseal(stored);
    if (key.isEmpty())
        *why = file + QStringLiteral(": the key cannot be opened with this user's key file");
    return key;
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
        } else if (cmd == QLatin1String("make-templates") && args.size() == 1) {
            for (const ImportMember *m : {&goodsImport(), &partnerImport(), &employeeImport()}) {
                const QString name = QString::fromUtf8(m->templateFile).section(u'/', -1);
                QString why;
                if (!writeImportTemplate(*m, QDir(args[0]).filePath(name), &why)) {
                    std::fprintf(stderr, "varnel-admin: %s: %s\n", name.toUtf8().constData(), why.toUtf8().constData());
                    return 1;
                }
            }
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
            HostedBackup::Service service;
            QString keyFile;
            int port = HostedBackup::Port;
            for (int i = 0; i + 1 < args.size();) {
                if (args[i] == QLatin1String("--folder")) service.folder = args[i + 1];
                else if (args[i] == QLatin1String("--port")) port = args[i + 1].toInt();
                else if (args[i] == QLatin1String("--listen")) service.address = QHostAddress(args[i + 1]);
                else if (args[i] == QLatin1String("--key-file")) keyFile = args[i + 1];
                else { ++i; continue; }
                args.remove(i, 2);
            }
            service.server = serverParams(args);
            if (service.folder.isEmpty() || port <= 0 || port > 65535 || service.address.isNull() || !args.isEmpty())
                return usage();
            service.port = quint16(port);
            QString why;
            service.key = backupKey(keyFile, &why);
            if (service.key.isEmpty()) {
                std::fprintf(stderr, "varnel-admin: %s\n", why.toUtf8().constData());
                return 1;
            }
            return HostedBackup::serve(service) ? 0 : 1;
        } else if (cmd == QLatin1String("seal-key") && args.size() == 1) {
            QString key = qEnvironmentVariable("VARNEL_BACKUP_KEY");
            if (key.isEmpty()) {
                QTextStream in(stdin);
                key = in.readLine().trimmed();
            }
            if (key.isEmpty())
                return usage();
            QSaveFile out(args[0]);
            if (!out.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "varnel-admin: %s\n", out.errorString().toUtf8().constData());
                return 1;
            }
            out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            out.write(Crypto::seal(key).toUtf8() + "\n");
            if (!out.commit()) {
                std::fprintf(stderr, "varnel-admin: %s\n", out.errorString().toUtf8().constData());
                return 1;
            }
        } else {
            return usage();
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "varnel-admin: %s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "varnel-admin: %s\n", e.what());
        return 1;
    }
    return 0;
}
