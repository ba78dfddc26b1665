#pragma once
#include "core/bill/BillDef.h"
#include "core/bill/BillPosting.h"
#include "platform/db/Connection.h"

// A small bill type of the tests' own: header TSBILL, lines TSBILL_2, prefix "TS.", the trade
// line layout; its audit adds the line quantities to the stock of the header's warehouse.
namespace SampleBill {

// Declares the two tables (and the stock table while no subsystem declares it) and creates
// whatever of them the account set lacks.
void install(db::Connection &c);
BillDef def(db::DataSet *listSet = nullptr);
// A bill of the header's warehouse with lines of (goods code, quantity, price).
BillData bill(int ckid, const std::vector<std::tuple<QString, double, double>> &lines);
// SpCount of a stock row; NaN when there is none.
double stock(db::Connection &c, int ckid, const QString &spCode);

} // namespace SampleBill
