#pragma once
#include "platform/db/Connection.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

namespace db {

class Query;

// Many rows into one table at once (a bill's lines, stock rows, an import, a restore):
// rows are gathered and written as multi-row inserts both engines accept, values bound.
// Run it inside the caller's transaction, whose rollback takes every row with it. A full
// group of rows is written by add(), the rest by finish(); rows not finished are dropped.
class Batch {
public:
    // Column names come from code, never from input.
    Batch(Connection &c, const QString &table, const QStringList &columns);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // One row, values in the order of the columns; throws DbError.
    void add(const QVariantList &values);
    // Writes the rows still gathered; throws DbError. Returns the rows written in all.
    int finish();
    int pending() const { return int(m_rows.size() / std::max<qsizetype>(1, m_columns.size())); }

private:
    void write(int rows);

    Connection &m_c;
    QString m_table;
    QStringList m_columns;
    QVariantList m_rows;     // row after row, flat
    int m_written = 0;
    int m_groupRows = 1;
    std::unique_ptr<Query> m_full;   // the statement of a full group, prepared once
};

} // namespace db
