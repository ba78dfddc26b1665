#include "core/forms/PleaseWait.h"
#include "core/forms/TfrmProcess.h"

#include <QApplication>
#include <QLabel>

PleaseWait::PleaseWait(const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto *window = new TfrmProcess;
    m_window.reset(window);
    window->centreOnDesktop();
    window->show();
    window->Label1->setText(text);
    // Shown at once; what the user does meanwhile waits for the work, which may be halfway
    // through a statement.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

PleaseWait::~PleaseWait() = default;

void PleaseWait::setText(const QString &text)
{
    if (auto *window = qobject_cast<TfrmProcess *>(m_window.get())) {
        window->Label1->setText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
