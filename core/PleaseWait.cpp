/*
 * Shows a frameless notice centred on the primary screen until the object is destroyed, with
 * wording that can change meanwhile.
 */
#include "core/PleaseWait.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

PleaseWait::PleaseWait(const QString &text)
{
    // Widgets need a QApplication; without one m_window stays empty and setText does nothing.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto *label = new QLabel(text);
    label->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(522, 44);
    label->setStyleSheet(QStringLiteral("background: rgb(255,255,208); color: grey; font: 13px Tahoma;"));
    // The offset is half the fixed size: 522 / 2 = 261 and 44 / 2 = 22.
    if (QScreen *s = QGuiApplication::primaryScreen())
        label->move(s->geometry().center() - QPoint(261, 22));
    m_window.reset(label);
    label->show();
    // Lets the notice paint before the caller goes on to block the event loop.
    QCoreApplication::processEvents();
}

PleaseWait::~PleaseWait() = default;

void PleaseWait::setText(const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(m_window.get())) {
        label->setText(text);
        QCoreApplication::processEvents();
    }
}
