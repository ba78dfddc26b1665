#pragma once
#include "core/bill/BillDef.h"

// A bill type of the test build alone, written as a new stock-out-like bill would be: its
// description and its template, and nothing else of the program touched (the generic stock
// form and list page, and tables declared from the description). Registered with the bill
// types when the test program starts.
namespace TestStockOut {

// 测试出库单 QTCK, "QC.": goods leaving one warehouse, as the other stock-out does.
BillDef describe();
// Its list page, the generic one.
QWidget *listPage(QWidget *parent);
// Where its template lies in the test sources.
QString templateFolder();

} // namespace TestStockOut
