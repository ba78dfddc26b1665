#pragma once
// The engines' own clients as this layer uses them: values bound and read without a
// detour, errors with the engine's reason and code. Only platform/db includes this.
#include "platform/db/Cells.h"
#include "platform/db/Connection.h"

#include <QMetaType>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace db::native {

DbError liteError(sqlite3 *db);
DbError pgError(PGconn *conn, const PGresult *res);
// Every answer of a pipeline up to its sync, in order, each handed to `take` (which owns it).
void pgPipelineAnswers(PGconn *conn, const std::function<void(PGresult *)> &take);

// "-12.3400": the text of a four-place amount; returns its length (buf holds 24).
int moneyText(std::int64_t raw, char *buf);

// Binds a value as a caller gave it (booleans, dates and money converted as the engine
// stores them); the value must outlive the next step of the statement.
void bindLite(sqlite3_stmt *st, int pos, const QVariant &v);
void bindLiteMoney(sqlite3_stmt *st, int pos, std::int64_t raw);
// The same, the text or figure written as UTF-8 into `store`, which holds it for the statement
// (SQLite takes it without a copy); `store` must outlive the run or the next bind of `pos`.
void bindLite(sqlite3_stmt *st, int pos, const QVariant &v, QByteArray &store);
void bindLiteMoney(sqlite3_stmt *st, int pos, std::int64_t raw, QByteArray &store);
QVariant liteValue(sqlite3_stmt *st, int col);
// The current row's first n values into a row of cells, each as liteValue reads it.
void liteCells(sqlite3_stmt *st, int n, Cells::Writer &row);
QMetaType liteType(sqlite3_stmt *st, int col, bool onRow);
std::int64_t liteMoney(sqlite3_stmt *st, int col);
// The first statement of the text, prepared; throws when the text holds more than one.
sqlite3_stmt *litePrepare(sqlite3 *db, const QByteArray &text);

// Values of one statement as libpq takes them: text, or binary for byte arrays.
class PgParams {
public:
    void resize(int n);
    void set(int i, const QVariant &v);
    void setMoney(int i, std::int64_t raw);
    int count() const { return int(m_values.size()); }
    const char *const *values() const { return m_values.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    void setText(int i, const char *data, int len);
    std::vector<QByteArray> m_store;
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

QVariant pgValue(const PGresult *res, int row, int col, Oid type);
// A row's values into a row of cells, each as pgValue reads it.
void pgCells(const PGresult *res, int row, const std::vector<Oid> &types, Cells::Writer &to);
QMetaType pgType(Oid type);
std::int64_t pgMoney(const PGresult *res, int row, int col, Oid type);

} // namespace db::native
