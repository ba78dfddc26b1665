#pragma once
#include "core/bill/BillDef.h"

// The production bill types on the bill frame: assembly "ZZ." and disassembly "CX.", the
// bill of materials "PL." (saved and deleted only), material issue "LR." and return "TL.".
BillDef assemblyBill();
BillDef disassemblyBill();
BillDef bomBill();
BillDef materialIssueBill();
BillDef materialReturnBill();
