#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The stock keeper's repairs of the stock rows, without widgets: the recount of every
// quantity from the audited bills, the deletion of a stock row no bill uses and the
// corrections of the unit cost. Each runs in one transaction; a failure throws db::DbError
// and leaves every row as it was.
namespace StockTools {

struct RowKey {
    int stockId = 0;
    QString spCode;
};

// Sets SpCount of every stock row with audited movement to the signed sum of that movement
// (four places). Rows without movement keep theirs; pairs without a row get none; costs stay.
// Audits wait for it, and it for them. Returns the number of rows it changed. `meanwhile`,
// when given, is called every thousand or so lines read or rows written: a window lets its
// events run there (its user's input aside) while a large book is recounted.
int recount(db::Connection &c, const std::function<void()> &meanwhile = {});

// Whether a trade, stock or order bill of any state and date names this warehouse and goods
// item (a transfer by its receiving warehouse).
bool usedByBill(db::Connection &c, const RowKey &row);

enum class Outcome { Done, InUse, Gone, NoPurchase };
// Deletes the stock row unless a bill uses it (checked again inside the transaction).
Outcome deleteRow(db::Connection &c, const RowKey &row);

// The discounted price of the audited purchase receipt into that warehouse entered last.
std::optional<db::Money> lastPurchasePrice(db::Connection &c, const RowKey &row);
// The unit cost of one row: a given value, the goods' preset purchase price, or the last
// purchase price (NoPurchase when there is none).
Outcome setCost(db::Connection &c, const RowKey &row, db::Money cost);
Outcome setCostToPreset(db::Connection &c, const RowKey &row);
Outcome setCostToLastPurchase(db::Connection &c, const RowKey &row);
// The same for every listed row in one transaction: the preset price for the row's goods in
// every warehouse, the last purchase for the row alone (rows without a purchase skipped).
// Returns the stock rows changed; a row that vanished meanwhile fails the whole batch.
int setCostsToPreset(db::Connection &c, const std::vector<RowKey> &rows);
int setCostsToLastPurchase(db::Connection &c, const std::vector<RowKey> &rows);

} // namespace StockTools
