#pragma once
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <functional>

// Bill codes (prefix + yyyymmdd + "-" + five-digit daily serial) and automatic master-data
// codes (one-letter prefix + five digits), both one more than the largest stored code of
// exactly that form. Codes typed by hand in another form take no part.
namespace BillCodes {

inline constexpr int LastSerial = 99999;

// The next bill code of the day. Throws db::DbError for an unknown table or column, a
// database failure, or when the day's serials are used up.
QString nextBillCode(db::Connection &c, const QString &table, const QString &column,
                     const QString &prefix, const QDate &day);
// The next automatic code. Throws db::DbError as above when no code is left.
QString nextAutoCode(db::Connection &c, const QString &table, const QString &column,
                     const QString &prefix);

// Whether the insert of a new bill under `code` was refused because another workstation
// stored that code (and may have deleted it again since), told after the savepoint around the
// insert was rolled back.
bool codeTaken(db::Connection &c, const QString &table, const QString &code, const db::DbError &refusal);
// Saves a new bill under a fresh code of today: takes the next code and calls
// insertHeaderAndLines with it; when another workstation stored that code meanwhile (the
// unique index on BillCode refuses the insert) the attempt is undone and the next code
// tried. Runs inside the caller's transaction (or its own). Returns the code stored.
// insertHeaderAndLines must not open a db::Transaction of its own: a failed inner one
// dooms the caller's. Other failures are thrown on as db::DbError.
QString insertWithFreshCode(db::Connection &c, const QString &table, const QString &prefix,
                            const std::function<void(const QString &code)> &insertHeaderAndLines);

} // namespace BillCodes
