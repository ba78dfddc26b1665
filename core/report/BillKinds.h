#pragma once
#include "core/report/PrintKind.h"

// The print kinds of the program's own bill types: fixed numbers, since settings and templates
// refer to them, in the places the report kinds' list (ReportKinds.h) keeps for them. Apart
// from that list so that a bill description does not depend on it.
inline constexpr TBillType
    btBOM{0},
    btCKJH{1},
    btCKTH{2},
    btSXCH{3},
    btSXTH{4},
    btSPRK{5},
    btSPCK{6},
    btKCPD{7},
    btSRDJ{8},
    btZCDJ{9},
    btSXSK{10},
    btCKFK{11},
    btCKJHD{36},
    btSXCHD{37},
    btCKDB{40},
    btSPZZ{43},
    btSPCX{44},
    btLRCH{61},
    btTLRK{62};
