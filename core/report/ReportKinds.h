#pragma once
#include "core/report/BillKinds.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db { class DataSet; }

// The report kinds: every printout names one. Values are positions from 0 and stay fixed,
// since settings and templates may refer to them. The program's own bill types' kinds (B) are
// named in BillKinds.h, beside their descriptions' other fixed numbers; a bill type added
// since is not listed: its description gives its own number, above these.
#define VARNEL_BILL_TYPES(X, B)                                                                     \
    B(btBOM) B(btCKJH) B(btCKTH) B(btSXCH) B(btSXTH) B(btSPRK) B(btSPCK) B(btKCPD) B(btSRDJ)      \
    B(btZCDJ) B(btSXSK) B(btCKFK) X(btNotGet) X(btNotPay) X(btSXDetail) X(btSTDetail)            \
    X(btJHDetail) X(btTHDetail) X(btRKDetail) X(btCKDetail) X(btPDDetail) X(btSRDetail)          \
    X(btZCDetail) X(btSKCount) X(btFKCount) X(btDayReport) X(btMonthReport) X(btYearReport)      \
    X(btCustomReport) X(btInOutReport) X(btStockView) X(btFKDetail) X(btSKDetail) X(btSpCos)     \
    X(btEmpCos) X(btCusCos) B(btCKJHD) B(btSXCHD) X(btCKDHDetail) X(btSXDHDetail) B(btCKDB)      \
    X(btYfSum) X(btysSum) B(btSPZZ) B(btSPCX) X(btJHYF) X(btSXYS) X(btCKDBDetail)               \
    X(btSPZZDetail) X(btSPCXDetail) X(btCKJHDCount) X(btCKJHCount) X(btCKTHCount)               \
    X(btSXCHDCount) X(btSXCHCount) X(btSXTHCount) X(btSPRKCount) X(btSPCKCount)                 \
    X(btSXSKCount) X(btJHFKCount) X(btbarcodebysn) B(btLRCH) B(btTLRK) X(btLRCHDetail)          \
    X(btTLRKDetail)

enum TBillType : int {
#define VARNEL_BILL_TYPE_MEMBER(m) m,
#define VARNEL_BILL_KIND_SLOT(m) m##Slot_,
    VARNEL_BILL_TYPES(VARNEL_BILL_TYPE_MEMBER, VARNEL_BILL_KIND_SLOT)
#undef VARNEL_BILL_KIND_SLOT
#undef VARNEL_BILL_TYPE_MEMBER
    btCount_
};

// The program's own bill kinds (BillKinds.h) stand in their places.
#define VARNEL_BILL_TYPE_NONE(m)
#define VARNEL_BILL_KIND_CHECK(m) static_assert(m == m##Slot_, #m " out of its place");
VARNEL_BILL_TYPES(VARNEL_BILL_TYPE_NONE, VARNEL_BILL_KIND_CHECK)
#undef VARNEL_BILL_KIND_CHECK
#undef VARNEL_BILL_TYPE_NONE

namespace report {

// The member's name ("btCKJH"); empty for a value outside the kinds.
QString billTypeName(TBillType kind);
// True for the kinds printed as one bill (by code from a list page, or from an entry form).
bool isBillKind(TBillType kind);

// How a bill kind prints, as its bill type describes it.
struct BillPrint {
    TBillType kind = btCKJH;
    QStringList templates;            // entries in "Reports/", without extension
    db::DataSet *set = nullptr;       // the list page's master set
    QString linesTable;               // empty: the bill prints without lines
    std::vector<PrintColumn> lines;
};
// The bill kinds; the bill frame installs the source that reads its registry.
void setBillPrints(std::function<std::vector<BillPrint>()> source);
std::vector<BillPrint> billPrints();

} // namespace report
