#pragma once
#include "core/report/PrintKind.h"

#include <vector>

// The line columns each kind of bill prints, as its templates name them.
namespace PrintLines {

std::vector<report::PrintColumn> trade();
std::vector<report::PrintColumn> sales();
std::vector<report::PrintColumn> purchaseOrder();
std::vector<report::PrintColumn> salesOrder();
std::vector<report::PrintColumn> stock();
std::vector<report::PrintColumn> stocktaking();
std::vector<report::PrintColumn> bom();
std::vector<report::PrintColumn> assembly();
std::vector<report::PrintColumn> disassembly();
std::vector<report::PrintColumn> income();
std::vector<report::PrintColumn> expense();
std::vector<report::PrintColumn> receipt();
std::vector<report::PrintColumn> payment();

} // namespace PrintLines
