#pragma once
#include <QString>

// The report kinds: every printout names one. Values are positions from 0 and stay fixed,
// since settings and templates may refer to them.
#define VARNEL_BILL_TYPES(X)                                                                     \
    X(btBOM) X(btCKJH) X(btCKTH) X(btSXCH) X(btSXTH) X(btSPRK) X(btSPCK) X(btKCPD) X(btSRDJ)      \
    X(btZCDJ) X(btSXSK) X(btCKFK) X(btNotGet) X(btNotPay) X(btSXDetail) X(btSTDetail)            \
    X(btJHDetail) X(btTHDetail) X(btRKDetail) X(btCKDetail) X(btPDDetail) X(btSRDetail)          \
    X(btZCDetail) X(btSKCount) X(btFKCount) X(btDayReport) X(btMonthReport) X(btYearReport)      \
    X(btCustomReport) X(btInOutReport) X(btStockView) X(btFKDetail) X(btSKDetail) X(btSpCos)     \
    X(btEmpCos) X(btCusCos) X(btCKJHD) X(btSXCHD) X(btCKDHDetail) X(btSXDHDetail) X(btCKDB)      \
    X(btYfSum) X(btysSum) X(btSPZZ) X(btSPCX) X(btJHYF) X(btSXYS) X(btCKDBDetail)               \
    X(btSPZZDetail) X(btSPCXDetail) X(btCKJHDCount) X(btCKJHCount) X(btCKTHCount)               \
    X(btSXCHDCount) X(btSXCHCount) X(btSXTHCount) X(btSPRKCount) X(btSPCKCount)                 \
    X(btSXSKCount) X(btJHFKCount) X(btbarcodebysn) X(btLRCH) X(btTLRK) X(btLRCHDetail)          \
    X(btTLRKDetail)

enum TBillType : int {
#define VARNEL_BILL_TYPE_MEMBER(m) m,
    VARNEL_BILL_TYPES(VARNEL_BILL_TYPE_MEMBER)
#undef VARNEL_BILL_TYPE_MEMBER
    btCount_
};

namespace report {

// The member's name ("btCKJH"); empty for a value outside the kinds.
QString billTypeName(TBillType kind);
// True for the kinds printed as one bill (by code from a list page, or from an entry form).
bool isBillKind(TBillType kind);

} // namespace report
