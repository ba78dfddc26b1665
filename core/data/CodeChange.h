#pragma once
#include "platform/db/Connection.h"

#include <QStringList>

// Renaming a master-data code everywhere it is used (编码修改).
namespace CodeChange {

// Sets the code to the new one in every account-set table of the schema catalogue that has
// one of the columns (goods: SpCode; partners: CusCode and UnitCode), in one transaction;
// copied names and other columns stay. Throws db::DbError with everything rolled back.
// Returns the number of rows changed.
int renameEverywhere(db::Connection &c, const QStringList &columns, const QString &oldCode, const QString &newCode);

} // namespace CodeChange
