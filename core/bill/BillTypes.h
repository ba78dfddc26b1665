#pragma once
#include "core/bill/BillDef.h"

namespace Schema { class Catalog; }

#include <functional>
#include <vector>

// Every bill type of the program, added at start-up, so that what reads all bills (stock
// movement, recount, usage checks, clearing, printing) follows the BillDefs themselves.
namespace BillTypes {

using Factory = std::function<BillDef()>;
// Adds a bill type; a table (and kind, for two kinds in one table) added twice is kept once.
void add(const QString &table, Factory make, int kind = 0);
// The bill types in the order added, each made afresh.
std::vector<BillDef> all();
// The bill type of the table (and kind), made afresh; an empty description when none is added.
BillDef find(const QString &table, int kind = 0);
// Removes every bill type (tests that build their own set).
void clear();
// How many were added: what caches a list made from them compares against.
int count();

// The tables of every bill type with a stock form (see declareStockBillTables); a bill type
// added once the catalogue is declared has its tables declared as it is added.
void declareStockTables(Schema::Catalog &c);

} // namespace BillTypes
