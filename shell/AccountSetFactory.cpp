#include "shell/AccountSetFactory.h"
#include "core/AccountSetName.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Schema.h"
#include "shell/AllTables.h"

#include <QDir>
#include <QFile>

namespace AccountSetFactory {

namespace {

void addListRow(db::Connection &list, const QString &name, const QString &note)
{
    list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) "
                             "VALUES (:n, :d, :p, :note)"),
              {{":n", name}, {":d", Formats::dateTime(Clock::now())}, {":p", QString()}, {":note", note}});
}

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

} // namespace

void createLocalInstallation(const QString &dataDir)
{
    declareAccountSetSchema();
    if (!QDir().mkpath(dataDir))
        throw db::DbError(QStringLiteral("无法建立文件夹 %1").arg(dataDir));
    const QString tpl = dataDir + QLatin1Char('/') + TemplateFile;
    const QString def = dataDir + QLatin1Char('/') + DefaultSetName + QStringLiteral(".MDB");
    const QString list = dataDir + QLatin1Char('/') + ListFile;
    if (!QFile::exists(tpl))
        Schema::createSQLiteFile(tpl, Schema::Scope::AccountSet);
    if (!QFile::exists(def) && !QFile::copy(tpl, def))
        throw db::DbError(QStringLiteral("无法建立默认账套 %1").arg(def));
    if (!QFile::exists(list)) {
        Schema::createSQLiteFile(list, Schema::Scope::AccountList);
        db::Connection c;
        c.open({db::Engine::SQLite, list});
        addListRow(c, DefaultSetName, DefaultSetName);
    }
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

void createServerList(const db::ConnectParams &server)
{
    declareAccountSetSchema();
    if (serverDatabaseExists(server, ListDatabase))
        return;
    {
        db::Connection c;
        c.open(server);
        c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedDatabaseName(ListDatabase)));
    }
    try {
        db::Connection list;
        list.open(onDatabase(server, ListDatabase));
        Schema::create(list, Schema::Scope::AccountList);
        list.exec(QStringLiteral("INSERT INTO OtherInfo (web001, web002, web003) VALUES ('', '', '')"));
    } catch (...) {
        dropServerDatabase(server, ListDatabase);
        throw;
    }
}

void createServerAccountSet(const db::ConnectParams &server, const QString &name, const QString &note)
{
    declareAccountSetSchema();
    const QString quoted = quotedDatabaseName(name);
    if (name == ListDatabase)
        throw db::DbError(QStringLiteral("账套名称不能是 %1。").arg(ListDatabase));
    createServerList(server);
    if (serverDatabaseExists(server, name))
        throw db::DbError(QStringLiteral("数据库 %1 已存在。").arg(name));
    {
        db::Connection c;
        c.open(server);
        c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoted));
    }
    try {
        db::Connection set;
        set.open(onDatabase(server, name));
        Schema::create(set, Schema::Scope::AccountSet);
        set.close();
        db::Connection list;
        list.open(onDatabase(server, ListDatabase));
        addListRow(list, name, note);
    } catch (...) {
        dropServerDatabase(server, name);
        throw;
    }
}

} // namespace AccountSetFactory
