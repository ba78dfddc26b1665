#pragma once
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"

// Prices agreed per partner (CustomPrice) and per partner category (ClassPrice), worked on in
// the in-memory grid cdsCustomPrice: SpCode, SpName, SpKg, SpPrice, SpOutPrice, SpCusPrice,
// and SavedPrice (hidden: the price stored when the grid was read, NULL for none).
// No widgets: the price page and the tests call these.
namespace CustomPrices {

enum class Rule { AddNumber, AddPercent };

// Every goods item in code order, each proposing its preset sale price.
void loadGoods(db::Connection &c, db::DataSet &grid);
// The grid built afresh with the saved prices of a partner or a category laid over it.
void loadCustomer(db::Connection &c, db::DataSet &grid, const QString &cusCode);
void loadClass(db::Connection &c, db::DataSet &grid, int classId);
// The proposed price of every row from its preset sale price: plus the number, or plus that
// percentage of it rounded to the given places. False, and no row changed, when a price
// would lie beyond the money range.
bool applyBatch(db::DataSet &grid, Rule rule, const db::Money &number, int places);

// One transaction each; a failure rolls back and reaches the caller, and the grid is read
// again after a save. A save writes the prices the user changed, each refused whole
// (db::RowChanged, nothing written) when another workstation changed that price since the
// grid was read; a proposed price left as it was is stored only where none is stored yet.
void saveCustomer(db::Connection &c, db::DataSet &grid, const QString &cusCode);
// The category's prices; the changed ones also for every partner directly in the category
// (the proposals only where such a partner has none).
void saveClass(db::Connection &c, db::DataSet &grid, int classId);
void deleteCustomer(db::Connection &c, const QString &cusCode);
void deleteClass(db::Connection &c, int classId);

} // namespace CustomPrices
