/*
 * Answers questions about print kinds from two sources: the fixed macro list gives the names, and
 * a replaceable callback gives the bill types' print descriptions.
 */
#include "core/report/ReportKinds.h"

namespace report {

namespace {
std::function<std::vector<BillPrint>()> &printSource()
{
    static std::function<std::vector<BillPrint>()> f;
    return f;
}
} // namespace

void setBillPrints(std::function<std::vector<BillPrint>()> source) { printSource() = std::move(source); }

// Calling an empty std::function would throw, so no source yields an empty list. The source runs
// anew on each call.
std::vector<BillPrint> billPrints() { return printSource() ? printSource()() : std::vector<BillPrint>{}; }

QString billTypeName(TBillType kind)
{
    // Built from the same list as the enum, so index and value agree: btCKJH is 1 and names[1] is
    // "btCKJH".
    static const char *const names[] = {
#define VARNEL_BILL_TYPE_NAME(m) #m,
        VARNEL_BILL_TYPES(VARNEL_BILL_TYPE_NAME, VARNEL_BILL_TYPE_NAME)
#undef VARNEL_BILL_TYPE_NAME
    };
    // A bill type outside the macro list has a number above it and would index past the array.
    if (kind < 0 || kind >= btCount_)
        return {};
    return QString::fromLatin1(names[kind]);
}

bool isBillKind(TBillType kind)
{
    // The advance bills print from their pages' sets; every other bill kind is a bill type's.
    if (kind == btJHYF || kind == btSXYS)
        return true;
    for (const BillPrint &p : billPrints())
        if (p.kind == kind)
            return true;
    return false;
}

} // namespace report
