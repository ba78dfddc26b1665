#pragma once
#include "platform/db/Connection.h"

#include <QString>

// Every place where the two engines need different SQL text goes through here.
namespace Dialect {

// The SQLite form of a statement or the PostgreSQL form, by the connection's engine.
inline QString pick(db::Engine e, const QString &sqliteForm, const QString &postgresForm)
{
    return e == db::Engine::SQLite ? sqliteForm : postgresForm;
}
inline QString pick(const db::Connection &c, const QString &sqliteForm, const QString &postgresForm)
{
    return pick(c.engine(), sqliteForm, postgresForm);
}

// A case-insensitive LIKE with "\" as escape character: "col LIKE :p ESCAPE '\'".
QString likeCI(const db::Connection &c, const QString &column, const QString &param);
// A pattern for likeCI that finds the typed text anywhere ("%" and "_" escaped).
QString containsPattern(const QString &typed);
QString startsWithPattern(const QString &typed);
// Suffix of a select that locks the rows it reads until the transaction ends.
QString forUpdate(const db::Connection &c);
// Whether the failure is a violation of a unique key or index (SQLite's constraint codes,
// PostgreSQL's SQLSTATE 23505).
bool isUniqueViolation(const QString &nativeErrorCode, db::Engine engine);
// Column types for the schema.
QString moneyType(db::Engine e);
// A test that the figure `expr` lies inside the money range (both engines keep it exactly).
QString inMoneyRange(const QString &expr);
QString boolType(db::Engine e);
QString dateTimeType(db::Engine e);
QString autoIncPrimaryKey(db::Engine e);
QString textType(db::Engine e);
QString floatType(db::Engine e);

} // namespace Dialect
