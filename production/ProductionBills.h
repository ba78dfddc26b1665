#pragma once
#include "core/bill/BillDef.h"

// The production bill types on the bill frame: assembly "ZZ." and disassembly "CX.", and the
// bill of materials "PL." (saved and deleted only).
BillDef assemblyBill();
BillDef disassemblyBill();
BillDef bomBill();
