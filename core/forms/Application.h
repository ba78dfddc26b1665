#pragma once
#include <QApplication>

// The program's application: no exception thrown in a handler that an event loop runs (a
// slot, a key, a timer) leaves the loop. The dispatch that threw is given up: the error is
// shown in the program's own box and written to the log, a transaction the handler left open
// on the account set is rolled back, and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Exceptions caught at the dispatch since the program started (the tests read it).
    static int caughtCount();

private:
    void recover(const QString &message, int transactionDepth);
};
