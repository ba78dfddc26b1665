#pragma once
#include "platform/db/Connection.h"

#include <QString>

// Making account-set databases from the schema: the files an installation ships, and a
// server's account-set databases (made by its administrator with varnel-admin).
namespace AccountSetFactory {

inline const QString DefaultSetName = QStringLiteral("默认账套");
inline const QString TemplateFile = QStringLiteral("TvSale.MDB");
inline const QString ListFile = QStringLiteral("MultiDB.MDB");
inline const QString ListDatabase = QStringLiteral("MutilDB");

// Creates dataDir with the template (always made afresh), the default account set and the
// list of sets (both only when missing). Throws db::DbError.
void createLocalInstallation(const QString &dataDir);

// Server side: creates the database `name` with the account-set schema and lists it in
// the list database (ServerConnection::listDatabase(), created first when missing). `server` names the maintenance database to connect
// to (usually "postgres"). Throws db::DbError; a failed creation drops what it made.
void createServerAccountSet(const db::ConnectParams &server, const QString &name, const QString &note);
void createServerList(const db::ConnectParams &server);
void dropServerDatabase(const db::ConnectParams &server, const QString &name);
// A database name cannot be bound: checked as an account-set name, then quoted. Throws DbError.
QString quotedDatabaseName(const QString &name);
db::ConnectParams onDatabase(db::ConnectParams p, const QString &name);
bool serverDatabaseExists(const db::ConnectParams &server, const QString &name);

} // namespace AccountSetFactory
