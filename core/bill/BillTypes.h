#pragma once
#include "core/bill/BillDef.h"

#include <functional>
#include <vector>

// Every bill type of the program, each subsystem adding its own at start-up, so that what
// reads all bills (stock movement, recount, usage checks) follows the BillDefs themselves.
namespace BillTypes {

using Factory = std::function<BillDef()>;
// Adds a bill type; a table added twice is kept once.
void add(const QString &table, Factory make);
// The bill types in the order added, each made afresh.
std::vector<BillDef> all();
// Removes every bill type (tests that build their own set).
void clear();

} // namespace BillTypes
