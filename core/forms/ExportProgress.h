#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// The progress of a long export: nothing for the first moment but the window's events run
// now and then (its user's input held), then a window with a bar and "取消". Its step answers
// false once the user cancelled.
class ExportProgress {
public:
    ExportProgress(QWidget *parent, QString text);
    ~ExportProgress();
    ExportProgress(const ExportProgress &) = delete;
    ExportProgress &operator=(const ExportProgress &) = delete;

    bool step(int done, int total);
    bool stopped() const { return m_stopped; }
    void close();
    QProgressDialog *window() const { return m_window; }

    // How long an export runs before the window shows (tests show it at once).
    static void setShowAfter(int ms);

private:
    QWidget *m_parent;
    QString m_text;
    QElapsedTimer m_started, m_told;
    QPointer<QProgressDialog> m_window;
    bool m_stopped = false;
};
