#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace db {

// One statement on a connection, values bound by name (":name"), fields read by name
// without regard to case (PostgreSQL returns them in lower case).
class Query {
public:
    explicit Query(Connection &c, const QString &sql = {});
    Query(Transaction &t, const QString &sql = {}) : Query(t.connection(), sql) {}

    Query &prepare(const QString &sql);
    // Values are converted for the engine: booleans, dates and money alike on both.
    Query &bind(const QString &name, const QVariant &value);
    Query &bind(const QString &name, const Money &value) { return bind(name, value.toVariant()); }
    Query &bind(const QString &name, const char *value) { return bind(name, QVariant(QString::fromUtf8(value))); }
    Query &bind(const QString &name, const QString &value) { return bind(name, QVariant(value)); }
    Query &bind(const QString &name, bool value) { return bind(name, QVariant(value)); }
    Query &bind(const QString &name, int value) { return bind(name, QVariant(value)); }
    Query &bind(const QString &name, qint64 value) { return bind(name, QVariant(value)); }
    Query &bind(const QString &name, double value) { return bind(name, QVariant(value)); }
    Query &binds(const Binds &values);

    // Runs the statement; throws DbError. Returns the affected row count (-1 for a select).
    int exec();
    bool next();
    bool isActive() const { return m_q.isActive(); }

    int fieldCount() const;
    QStringList fieldNames() const;
    int indexOf(const QString &field) const;    // -1 when absent
    QVariant value(int index) const;
    QVariant value(const QString &field) const; // throws DbError for an unknown field
    QString str(const QString &field) const { return value(field).toString(); }
    int toInt(const QString &field) const { return value(field).toInt(); }
    double toDouble(const QString &field) const { return value(field).toDouble(); }
    bool toBool(const QString &field) const;
    Money money(const QString &field) const { return Money::fromVariant(value(field)); }
    QDateTime dateTime(const QString &field) const;

    QSqlQuery &raw() { return m_q; }

private:
    void buildFieldIndex();
    int slotOf(const QString &name);

    Connection &m_c;
    QString m_sql;
    QSqlQuery m_q;
    bool m_prepared = false;     // executed at least once since prepare()
    bool m_onEngine = false;     // m_q holds the statement prepared by the engine
    Binds m_binds;               // ":name" -> value, in the order first bound
    QString m_positional;        // the text with every ":name" turned into "?"
    QStringList m_holders;       // the name at each "?", in order
    std::vector<int> m_holderSlot;   // per "?", its entry in m_binds (-1: never bound, NULL)
    QHash<QString, int> m_fields;    // lower-case name -> column
};

// The text of a statement with each ":name" outside quotes turned into "?", and the names
// in the order they stand (a name used twice stands twice).
QString toPositional(const QString &sql, QStringList *holders);

// Converts a value bound for the given engine (shared with the dataset layer).
QVariant toEngineValue(Engine engine, const QVariant &value);
// Reads a stored date/time from either engine.
QDateTime variantToDateTime(const QVariant &v);
bool variantToBool(const QVariant &v);

} // namespace db
