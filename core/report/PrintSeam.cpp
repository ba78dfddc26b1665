/*
 * Passes the three print calls on to one handler held in a static pointer and returns its answer.
 * While the pointer is null, a call shows a warning box and returns false instead.
 */
#include "core/report/PrintSeam.h"

#include "core/system/Dialogs.h"

namespace report {
namespace {

// Returned by reference so that setPrintHandler can assign through it; the pointer starts as null.
PrintHandler *&installed()
{
    static PrintHandler *h = nullptr;
    return h;
}

bool unavailable()
{
    Dialogs::box(Dialogs::Kind::Warning, QStringLiteral("系统警告"), printingUnavailableText());
    return false;
}

} // namespace

void setPrintHandler(PrintHandler *handler) { installed() = handler; }
PrintHandler *printHandler() { return installed(); }

QString printingUnavailableText() { return QStringLiteral("打印功能尚未安装，不能打印。"); }

bool printBill(TBillType kind, const QString &code)
{
    return installed() ? installed()->printBill(kind, code) : unavailable();
}

bool printBillData(TBillType kind, db::DataSet &header, db::DataSet &lines)
{
    return installed() ? installed()->printBillData(kind, header, lines) : unavailable();
}

bool printReport(TBillType kind, const QDate &from, const QDate &to, const DBGridEh &grid)
{
    return installed() ? installed()->printReport(kind, from, to, grid) : unavailable();
}

} // namespace report
