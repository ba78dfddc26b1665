/*
 * Drives a progress window from inside a working loop. The loop calls step again and again; step
 * shows the window once the set time has passed, then updates it and runs pending events at
 * intervals, and its answer tells the loop whether to go on.
 */
#include "core/forms/ExportProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
int showAfterMs = 300;
constexpr int TellEveryMs = 50;   // the bar moves and "取消" is heard this often
} // namespace

void ExportProgress::setShowAfter(int ms) { showAfterMs = ms; }

ExportProgress::ExportProgress(QWidget *parent, QString text) : m_parent(parent), m_text(std::move(text))
{
    m_started.start();
    m_told.start();
}

ExportProgress::~ExportProgress() { close(); }

bool ExportProgress::step(int done, int total)
{
    // A cancel is final: later calls neither touch the window nor run events.
    if (m_stopped)
        return false;
    if (!m_window) {
        if (m_started.elapsed() < showAfterMs) {
            // The window goes on painting (its user's input held) until the progress shows.
            if (m_told.elapsed() >= TellEveryMs) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                m_told.restart();
            }
            return true;
        }
        m_window = new QProgressDialog(m_text, QStringLiteral("取消"), 0, total, m_parent);
        m_window->setObjectName(QStringLiteral("dlgExportProgress"));
        m_window->setWindowTitle(QStringLiteral("导出文件"));
        m_window->setWindowModality(Qt::WindowModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->setValue(done);
        m_window->show();
        m_told.start();
    } else if (m_told.elapsed() < TellEveryMs) {
        return true;
    }
    // Restarted before events run, so a step called again from within them returns early.
    m_told.restart();
    m_window->setMaximum(total);
    m_window->setValue(done);
    QCoreApplication::processEvents();
    // The window may be destroyed while events run; the QPointer is then null.
    m_stopped = m_window && m_window->wasCanceled();
    return !m_stopped;
}

void ExportProgress::close()
{
    delete m_window.data();
}
