#pragma once
#include "platform/db/Connection.h"

#include <QStringList>
#include <QVariantList>

struct sqlite3_stmt;

namespace db {

// Many rows into one table at once (a bill's lines, stock rows, an import, a restore), values
// bound: on SQLite as multi-row inserts, on PostgreSQL as one prepared insert sent row after
// row in pipeline mode, so a group of rows waits for one round trip instead of one per row.
// Run it inside the caller's transaction, whose rollback takes every row with it. A full
// group is written by add(), the rest by finish(); rows not finished are dropped.
class Batch : private StatementOwner {
public:
    // Column names come from code, never from input.
    Batch(Connection &c, const QString &table, const QStringList &columns);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // One row, values in the order of the columns (converted as Query::bind converts);
    // throws DbError.
    void add(const QVariantList &values);
    // Writes the rows still gathered; throws DbError. Returns the rows written in all.
    int finish();
    int pending() const { return m_pending; }

private:
    void releaseStatements() override;
    void write(int rows);
    void writeLite(int rows);
    void writePg(int rows);
    QByteArray insertText(int rows) const;

    Connection &m_c;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;     // the pending rows' values, row after row, as the caller gave them
    std::vector<QByteArray> m_liteText;   // per position, the UTF-8 SQLite reads a bound text from
    int m_pending = 0;
    int m_written = 0;
    int m_groupRows = 1;
    sqlite3_stmt *m_full = nullptr;   // SQLite: the insert of a full group, prepared once
    QByteArray m_pgText;              // PostgreSQL: the one-row insert, kept by the connection
    bool m_adopted = false;
};

} // namespace db
