#pragma once
#include "core/bill/BillDef.h"
#include "core/bill/BillPosting.h"
#include "platform/db/Connection.h"

#include <memory>

// A bill of any registered type that its posting saves, audits and un-audits, made from the
// type's description alone: what the registry's tests and the soak of the shared book drive.
namespace PostableBills {

// The money accounts 1 and 2, partners C1 to C3 and the department the bill types' rules ask
// for; warehouses 1 and 2 and goods G1 are the caller's.
void addPostingRows(db::Connection &c);
// Writes a draft `code` of the type naming goods G1 and warehouse 1 wherever its description
// says a bill keeps them, nothing else.
void writeUsing(db::Connection &c, const BillDef &d, const QString &code);
std::unique_ptr<BillPosting> postingOf(const BillDef &d, db::Connection &c);
// Writes the draft `code` of the type naming goods G1 and warehouse 1 wherever the type keeps
// them, and returns a new bill like it (no code, no line keys) for partner C2.
BillData draft(db::Connection &c, const BillDef &d, const QString &code);

} // namespace PostableBills
