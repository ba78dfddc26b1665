#pragma once
#include "core/bill/BillDef.h"

// A bill type of the test build alone, written as a new stock-out-like bill would be: its
// description, list page, entry form, tables and template, and nothing else of the program
// touched. Registered with the bill types when the test program starts.
namespace TestStockOut {

// 测试出库单 QTCK, "QC.": goods leaving one warehouse, as the other stock-out does.
BillDef describe();
// The list page and the entry form.
QWidget *listPage(QWidget *parent);
// Where its template lies in the test sources.
QString templateFolder();

} // namespace TestStockOut
