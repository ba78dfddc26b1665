#pragma once
#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace db {

// Many rows into one table at once (a bill's lines, stock rows, an import, a restore):
// rows are gathered and written as multi-row inserts both engines accept, values bound, so
// PostgreSQL waits for one round trip per group instead of one per row. Run it inside the
// caller's transaction, whose rollback takes every row with it. A full group is written by
// add(), the rest by finish(); rows not finished are dropped.
class Batch {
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
    void write(QSqlQuery &q, int rows);
    QString insertText(int rows) const;

    Connection &m_c;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;     // the pending rows' values, row after row, ready for the engine
    int m_pending = 0;
    int m_written = 0;
    int m_groupRows = 1;
    std::unique_ptr<QSqlQuery> m_full;   // the statement of a full group, prepared once
};

} // namespace db
