#pragma once
#include "platform/db/Cells.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <functional>

struct sqlite3_stmt;
struct pg_result;

namespace db {

// The name of a placeholder as callers write it, ":name" or "name", taken without copying.
class HolderName {
public:
    HolderName(const char *latin1) : m_latin1(latin1) {}
    HolderName(const QString &text) : m_text(&text) {}
    // Compares with a stored name held without its colon.
    bool is(const QString &bare) const;
    QString bare() const;

private:
    const char *m_latin1 = nullptr;
    const QString *m_text = nullptr;
};

// One statement on a connection, values bound by name (":name"), fields read by name
// without regard to case (PostgreSQL returns them in lower case). A statement with values
// is prepared by the engine once per connection (kept by its text) and run again with new
// values.
class Query : private StatementOwner {
public:
    explicit Query(Connection &c, const QString &sql = {});
    Query(Transaction &t, const QString &sql = {}) : Query(t.connection(), sql) {}
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Query &prepare(const QString &sql);
    // Values are converted for the engine: booleans, dates and money alike on both.
    Query &bind(const HolderName &name, const QVariant &value);
    Query &bind(const HolderName &name, const Money &value);
    Query &bind(const HolderName &name, const char *value) { return bindValue(name, QString::fromUtf8(value)); }
    Query &bind(const HolderName &name, const QString &value) { return bindValue(name, value); }
    Query &bind(const HolderName &name, bool value) { return bindValue(name, value); }
    Query &bind(const HolderName &name, int value) { return bindValue(name, value); }
    Query &bind(const HolderName &name, qint64 value) { return bindValue(name, value); }
    Query &bind(const HolderName &name, double value) { return bindValue(name, value); }
    Query &binds(const Binds &values);

    // PostgreSQL: the rows of the next runs come from the server as next() reads them, so the
    // first are there before the last are sent (a list read in chunks). Until the last row is
    // read or the statement is let go, the connection runs nothing else: its reader (see
    // Connection::addReader) reads the rest first. A run let go while the server still works
    // on it is cancelled, outside a transaction (which the cancel would end).
    void setStreamed(bool on) { m_streamed = on; }

    // Runs the statement; throws DbError. Returns the affected row count (-1 for a select).
    int exec();
    // The next row; throws DbError when the engine fails while reading.
    bool next();
    // False while a streamed read's next row is still on its way from the server: next()
    // would wait for it. True otherwise (a failure is next()'s to tell).
    bool rowReady();
    bool isActive() const { return m_active; }

    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    int indexOf(const QString &field) const;    // -1 when absent
    QVariant value(int index) const;
    QVariant value(const QString &field) const; // throws DbError for an unknown field
    QString str(const QString &field) const { return value(field).toString(); }
    int toInt(const QString &field) const { return value(field).toInt(); }
    double toDouble(const QString &field) const { return value(field).toDouble(); }
    bool toBool(const QString &field) const;
    Money money(const QString &field) const { return money(indexOrThrow(field)); }
    Money money(int index) const;   // read exactly, without a detour through a double
    bool isNull(int index) const;
    // The UTF-8 bytes of a text cell of the current row, without a copy; false when the cell
    // holds no text. Valid until the next row.
    bool textBytes(int index, const char **data, int *size) const;
    // The current row's values into a row of cells, each as value() reads it.
    void storeRow(Cells::Writer &&row) const;
    QDateTime dateTime(const QString &field) const;
    // The type of a column as the engine declares it (invalid when unknown).
    QMetaType fieldType(int index) const;
    // The key SQLite gave the row the last insert wrote.
    QVariant lastInsertId() const;

private:
    struct Slot {
        QString name;          // without the colon
        QVariant value;
        bool isMoney = false;
        std::int64_t raw = 0;  // the money, when it is one
    };
    // A value of a plain type written over the slot's last one of that type in place: a
    // statement run by the row binds its values again for every row.
    template <class T>
    Query &bindValue(const HolderName &name, const T &value)
    {
        Slot &s = slotFor(name);
        s.value.setValue(value);
        s.isMoney = false;
        return *this;
    }
    void releaseStatements() override;
    void finishRead();
    int indexOrThrow(const QString &field) const;
    Slot &slotFor(const HolderName &name);
    int findSlot(const HolderName &name);   // -1 when not bound yet
    int addSlot(const QString &bare);
    int execLite();
    int execPg();
    void endStream();
    bool firstStreamed(pg_result **last);
    void readFields();

    Connection &m_c;
    QString m_sql;
    bool m_parsed = false;        // m_holders/m_text made from m_sql
    Engine m_parsedFor = Engine::SQLite;   // the engine m_text is written for
    QByteArray m_text;            // the engine's text: "?" (SQLite) or "$n" (PostgreSQL)
    std::vector<int> m_holderSlot;// per position, its entry in m_slots
    std::vector<QByteArray> m_liteText;   // per position, the UTF-8 SQLite reads the bound value from
    std::vector<Slot> m_slots;    // one per name, in the order first met
    QHash<QString, int> m_slotIndex;   // the same by name, for statements of many values
    int m_nextSlot = 0;           // where the next name is looked for first: bound in order
    QStringList m_fields;
    std::vector<QMetaType> m_types;
    bool m_active = false;
    bool m_fieldsRead = false;

    // SQLite
    sqlite3_stmt *m_stmt = nullptr;
    bool m_pendingRow = false;    // exec stepped onto a row next() has not handed out yet
    bool m_onRow = false;
    bool m_done = false;
    qint64 m_lastId = 0;
    // PostgreSQL
    pg_result *m_res = nullptr;
    int m_row = -1;
    int m_rows = 0;
    std::vector<unsigned> m_oids;
    bool m_streamed = false;
    bool m_streaming = false;     // rows of the run are still coming
    bool m_adopted = false;
};

// Rows of placeholders for a multi-row VALUES or IN list: `rows` times "(c0, c1, ...)", each
// cell its pattern of `cells` with %1 the placeholder of that row and column (":r3c1"), so
// "CAST(%1 AS INTEGER)" or just "%1". Bind each value under rowValue(row, column).
QString valueRows(int rows, const QStringList &cells);
QString rowValue(int row, int column);

// The text of a statement with each ":name" outside quotes turned into "?", and the names
// in the order they stand (a name used twice stands twice).
QString toPositional(const QString &sql, QStringList *holders);

// Converts a value bound for the given engine (shared with the dataset layer).
QVariant toEngineValue(Engine engine, const QVariant &value);
// Reads a stored date/time from either engine.
QDateTime variantToDateTime(const QVariant &v);
bool variantToBool(const QVariant &v);
// Whether two values read of one stored column are the same, whichever way each was read
// (a figure as number or text, a date as text or date and time, a boolean as 0/1).
bool sameStoredValue(const QVariant &a, const QVariant &b);

// What a stored table's column holds where SQLite's declared type cannot tell (a boolean
// kept as INTEGER, a date as TEXT): the schema says it once; an invalid type leaves the
// declared one. Result columns taken straight from such a column report that type.
using StoredTypeLookup = std::function<QMetaType(const QString &table, const QString &column)>;
void setStoredTypeLookup(StoredTypeLookup lookup);
QMetaType storedType(const QString &table, const QString &column);

} // namespace db
