#pragma once
#include "core/bill/BillDef.h"

// The four stock bill types as the frame sees them: tables, texts, columns, stock legs,
// entry form and posting. The list dataset is the data module's shared one when it exists.
namespace StockBills {

BillDef stockIn();       // 其它入库单 SPRK, "RK."
BillDef stockOut();      // 其它出库单 SPCK, "CK."
BillDef stocktaking();   // 库存盘点单 KCPD, "PD."
BillDef transfer();      // 仓库调拨单 CKDB, "DB."

} // namespace StockBills
