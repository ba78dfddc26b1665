#include "core/forms/Application.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"

#include <exception>

namespace {
int caught = 0;
// Transactions open on the account set when each dispatch now running began: an outer one
// (a posting that asks something mid-way) belongs to the dispatch that opened it.
int dispatchDepth = 0;
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

int TApplication::caughtCount() { return caught; }

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    const int outer = dispatchDepth;
    const int depthBefore = dm && dm->ADOCon.isOpen() ? dm->ADOCon.transactionDepth() : 0;
    dispatchDepth = depthBefore;
    struct Restore {
        int value;
        ~Restore() { dispatchDepth = value; }
    } restore{outer};
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        recover(QString::fromUtf8(e.what()));
    } catch (...) {
        recover(QStringLiteral("程序出现未知错误。"));
    }
    return true;
}

void TApplication::recover(const QString &message)
{
    ++caught;
    qCritical("unhandled exception in an event handler: %s", qPrintable(message));
    // What the handler began and left open goes back; an outer dispatch's transaction is
    // left doomed, so it commits nothing half done.
    if (dm && dm->ADOCon.isOpen()) {
        try {
            while (dm->ADOCon.transactionDepth() > dispatchDepth)
                dm->ADOCon.RollbackTrans();
        } catch (const std::exception &e) {
            qCritical("rollback after the exception failed: %s", e.what());
        }
    }
    ShowError(message, QStringLiteral("错误提示"));
}
