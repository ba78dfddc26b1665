#include "shell/AccountSetFactory.h"
#include "core/data/AccountSetName.h"
#include "core/system/Clock.h"
#include "core/system/Crypto.h"
#include "core/system/KillPoint.h"
#include "core/text/Formats.h"
#include "core/data/Schema.h"
#include "core/data/ServerConnection.h"
#include "shell/AccountSets.h"
#include "shell/AllTables.h"

#include <QDir>
#include <QFile>

namespace AccountSetFactory {

namespace {

void addListRow(db::Connection &list, const QString &name, const QString &note)
{
    list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) "
                             "VALUES (:n, :d, :p, :note)"),
              {{":n", name},
               {":d", Formats::dateTime(Clock::now())},
               {":p", Crypto::hashPassword(AccountSetInstall::ShippedDefaultPassword)},
               {":note", note}});
}

} // namespace

// A database name cannot be bound; it is checked first and then quoted as an identifier.
QString quotedDatabaseName(const QString &name)
{
    QString why;
    if (!isValidAccountSetName(name, &why))
        throw db::DbError(why);
    return QLatin1Char('"') + name + QLatin1Char('"');
}

db::ConnectParams onDatabase(db::ConnectParams p, const QString &name)
{
    p.database = name;
    return p;
}

void createLocalInstallation(const QString &dataDir)
{
    declareAccountSetSchema();
    if (!QDir().mkpath(dataDir))
        throw db::DbError(QStringLiteral("无法建立文件夹 %1").arg(dataDir));
    const QString tpl = dataDir + QLatin1Char('/') + TemplateFile;
    const QString def = dataDir + QLatin1Char('/') + DefaultSetName + QStringLiteral(".MDB");
    const QString list = dataDir + QLatin1Char('/') + ListFile;
    // The template always follows the schema of this build; the sets made from it are kept.
    const QString fresh = tpl + QStringLiteral(".new");
    QFile::remove(fresh);
    Schema::createSQLiteFile(fresh, Schema::Scope::AccountSet);
    QFile::remove(tpl);
    if (!QFile::rename(fresh, tpl))
        throw db::DbError(QStringLiteral("无法建立模板文件 %1").arg(tpl));
    if (!QFile::exists(def) && !QFile::copy(tpl, def))
        throw db::DbError(QStringLiteral("无法建立默认账套 %1").arg(def));
    // The books are for their owner alone (SQLite files have no password of their own).
    for (const QString &f : {tpl, def})
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::exists(list)) {
        Schema::createSQLiteFile(list, Schema::Scope::AccountList);
        db::Connection c;
        c.open({db::Engine::SQLite, list});
        addListRow(c, DefaultSetName, DefaultSetName);
    }
    QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool serverDatabaseExists(const db::ConnectParams &server, const QString &name)
{
    db::Connection c;
    c.open(server);
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"), {{":n", name}}).toInt() > 0;
}

void dropServerDatabase(const db::ConnectParams &server, const QString &name)
{
    db::Connection c;
    c.open(server);
    c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedDatabaseName(name)));
}

namespace {

// Tables of the database's own schemas: none in a database whose creation was killed before
// its schema committed.
int userTableCount(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
                                   "WHERE k.relkind IN ('r', 'p', 'v', 'm', 'S') "
                                   "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                   "AND n.nspname NOT LIKE 'pg_toast%'")).toInt();
}

bool hasTable(db::Connection &c, const QString &table)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                   "WHERE table_schema = current_schema() AND table_name = :t"),
                    {{":t", table.toLower()}}).toInt() > 0;
}

void createDatabase(const db::ConnectParams &server, const QString &name)
{
    db::Connection c;
    c.open(server);
    c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedDatabaseName(name)));
}

// An empty database a killed creation left: nothing in it can be lost.
void dropEmptyDatabase(const db::ConnectParams &server, const QString &name)
{
    db::Connection c;
    c.open(server);
    c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedDatabaseName(name)));
}

} // namespace

void createServerList(const db::ConnectParams &server)
{
    declareAccountSetSchema();
    const QString listDb = ServerConnection::listDatabase();
    // Two clients making the first account set at once would both find no list and both
    // make it; the second then fails, or drops what the first made. Held until `guard` closes.
    db::Connection guard;
    guard.open(server);
    guard.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext(:n))"), {{":n", QStringLiteral("list:") + listDb}});
    const bool made = !serverDatabaseExists(server, listDb);
    if (made)
        createDatabase(server, listDb);
    killPoint("create-server-list:database");
    try {
        db::Connection list;
        list.open(onDatabase(server, listDb));
        // A list database whose creation was killed has no tables yet: it is completed.
        if (!hasTable(list, QStringLiteral("MultiDBTable"))) {
            if (userTableCount(list) > 0)
                throw db::DbError(QStringLiteral("数据库 %1 不是账套列表数据库。").arg(listDb));
            db::Transaction t(list);
            Schema::create(list, Schema::Scope::AccountList);
            list.exec(QStringLiteral("INSERT INTO OtherInfo (web001, web002, web003) VALUES ('', '', '')"));
            t.commit();
        }
        if (!hasTable(list, QStringLiteral("MultiDBTable")))
            throw db::DbError(QStringLiteral("数据库 %1 中没有账套列表。").arg(listDb));
    } catch (...) {
        if (made)
            dropServerDatabase(server, listDb);
        throw;
    }
}

void createServerAccountSet(const db::ConnectParams &server, const QString &typedName, const QString &note)
{
    declareAccountSetSchema();
    // One rule for a name everywhere: the trimmed name is checked, made, listed and opened.
    const QString name = typedName.trimmed();
    quotedDatabaseName(name);
    const QString listDb = ServerConnection::listDatabase();
    if (name.compare(listDb, Qt::CaseInsensitive) == 0
        || name.compare(AccountSetFactory::ListDatabase, Qt::CaseInsensitive) == 0)
        throw db::DbError(QStringLiteral("账套名称不能是 %1。").arg(name));
    // The server would cut a longer name silently, and the set could not be opened by it.
    if (name.toUtf8().size() > 63)
        throw db::DbError(QStringLiteral("账套名称太长：服务器上的数据库名最多63个字节（一个汉字占3个字节）。"));
    createServerList(server);
    const QString exists = QStringLiteral("数据库 %1 已存在。").arg(name);
    db::Connection list;
    list.open(onDatabase(server, listDb));
    // A listed set is never touched here.
    if (list.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable WHERE DBName = :n"), {{":n", name}}).toInt() > 0)
        throw db::DbError(exists);

    bool made = false;
    if (serverDatabaseExists(server, name)) {
        // Unlisted: what a killed creation left is either empty (its schema never committed),
        // and made afresh, or complete, and only its list row is missing. Anything else is
        // some other database and is left alone.
        int tables = 0;
        int version = 0;
        {
            db::Connection set;
            set.open(onDatabase(server, name));
            tables = userTableCount(set);
            if (tables > 0 && hasTable(set, QStringLiteral("SchemaInfo")) && hasTable(set, QStringLiteral("ZlCompany")))
                version = Schema::storedVersion(set);
        }
        if (tables == 0) {
            dropEmptyDatabase(server, name);
        } else if (version <= 0) {
            throw db::DbError(exists);
        }
    }
    try {
        if (!serverDatabaseExists(server, name)) {
            createDatabase(server, name);
            made = true;
            killPoint("create-server:database");
            db::Connection set;
            set.open(onDatabase(server, name));
            Schema::create(set, Schema::Scope::AccountSet);
            set.close();
            killPoint("create-server:schema");
        }
        addListRow(list, name, note);
    } catch (...) {
        if (made)
            dropServerDatabase(server, name);
        throw;
    }
}

} // namespace AccountSetFactory
