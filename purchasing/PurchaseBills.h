#pragma once
#include "core/bill/BillDef.h"

namespace db { class DataSet; }

// The three purchase bill types as the frame sees them: tables, texts, columns, stock legs,
// entry form and posting. The list dataset is the data module's shared one when it exists.
namespace PurchaseBills {

BillDef receipt();   // 采购入库单 CKJH, "JH."
BillDef order();     // 采购订货单 CKJHD, "JD."
BillDef returns();   // 采购退货单 CKTH, "TH."

} // namespace PurchaseBills
