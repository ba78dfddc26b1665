#pragma once
#include "core/bill/BillDef.h"
#include "finance/Settlement.h"

// Sales receipts and purchase payments as the frame sees them: tables, texts, columns, the
// lines below the list, entry form and posting. The list dataset is the data module's when
// it exists.
namespace SettlementBills {

BillDef receipts();   // 销售收款单 SXSK, "SK."
BillDef payments();   // 采购付款单 JHFK, "FK."
BillDef of(Settlement::Side side);

} // namespace SettlementBills
