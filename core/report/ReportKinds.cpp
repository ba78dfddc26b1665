#include "core/report/ReportKinds.h"

namespace report {

QString billTypeName(TBillType kind)
{
    static const char *const names[] = {
#define VARNEL_BILL_TYPE_NAME(m) #m,
        VARNEL_BILL_TYPES(VARNEL_BILL_TYPE_NAME)
#undef VARNEL_BILL_TYPE_NAME
    };
    if (kind < 0 || kind >= btCount_)
        return {};
    return QString::fromLatin1(names[kind]);
}

bool isBillKind(TBillType kind)
{
    switch (kind) {
    case btBOM: case btCKJH: case btCKTH: case btSXCH: case btSXTH: case btSPRK: case btSPCK:
    case btKCPD: case btSRDJ: case btZCDJ: case btSXSK: case btCKFK: case btCKJHD: case btSXCHD:
    case btCKDB: case btSPZZ: case btSPCX: case btLRCH: case btTLRK: case btJHYF: case btSXYS:
        return true;
    default:
        return false;
    }
}

} // namespace report
