#pragma once
#include "core/bill/BillDef.h"

namespace db { class DataSet; }

// The three sales bill types as the bill frame takes them: sales deliveries ("SX.",
// SXCH), sales returns ("ST.", SXTH) and sales orders ("SD.", SXCHD). The list dataset is
// the data module's shared one unless another is given (tests).
BillDef sxchBill(db::DataSet *listSet = nullptr);
BillDef sxthBill(db::DataSet *listSet = nullptr);
BillDef sxchdBill(db::DataSet *listSet = nullptr);
