#include "core/forms/Application.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"

#include <QThread>
#include <exception>
#include <vector>

namespace {
int caught = 0;
// The event-loop levels of the dispatches running now, innermost last.
std::vector<int> dispatching;

struct Entered {
    explicit Entered(int level) { dispatching.push_back(level); }
    ~Entered() { dispatching.pop_back(); }
};

int transactionDepth() { return dm && dm->ADOCon.isOpen() ? dm->ADOCon.transactionDepth() : 0; }
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

int TApplication::caughtCount() { return caught; }

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // Threads of their own (a server's connections) keep Qt's ways: the box and the account
    // set are the window thread's.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    const int level = QThread::currentThread()->loopLevel();
    // Only what an event loop dispatches is guarded: an event a handler sends on its own (a
    // window shown) throws back to that handler, which may well catch it.
    const bool sentByAHandler = level == 0 || (!dispatching.empty() && dispatching.back() == level);
    const Entered entered(level);
    if (sentByAHandler)
        return QApplication::notify(receiver, event);
    // A transaction open before (a posting that asks something mid-way) is its own
    // dispatch's: only what this one began goes back.
    const int depth = transactionDepth();
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        recover(QString::fromUtf8(e.what()), depth);
    } catch (...) {
        recover(QStringLiteral("程序出现未知错误。"), depth);
    }
    return true;
}

void TApplication::recover(const QString &message, int depth)
{
    ++caught;
    qCritical("unhandled exception in an event handler: %s", qPrintable(message));
    // An outer transaction is left doomed, so it commits nothing half done.
    try {
        while (transactionDepth() > depth)
            dm->ADOCon.RollbackTrans();
    } catch (const std::exception &e) {
        qCritical("rollback after the exception failed: %s", e.what());
    }
    ShowError(message, QStringLiteral("错误提示"));
}
