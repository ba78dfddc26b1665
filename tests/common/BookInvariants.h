#pragma once
#include "platform/db/Connection.h"

#include <QStringList>

// What holds in every account set whatever was done to it through the program, read straight
// from the tables: no two bills or goods items under one code, no line without its bill, the
// trade bills' amounts the sums of their lines, each bill's settled amount what the audited
// receipts and payments naming it settled, and neither the stock recount nor the money
// accounts' recalculation changing anything (stock rows are the audited bills' legs, balances
// the audited flows). The exploration tests and the soak of the shared book check it after
// each round.
namespace BookInvariants {

// Each violation in words; empty when the book is sound. Runs the recount and the
// recalculation, which change nothing in a sound book.
QStringList check(db::Connection &c);

} // namespace BookInvariants
