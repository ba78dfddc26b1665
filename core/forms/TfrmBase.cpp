#include "core/forms/TfrmBase.h"
#include "core/forms/PageHost.h"

#include <QApplication>
#include <QKeyEvent>

TfrmBase::TfrmBase(QWidget *parent) : QDialog(parent)
{
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), f.family()});
    f.setPointSize(8);
    setFont(f);
    // Keys are previewed: the form sees them before the focused control does.
    qApp->installEventFilter(this);
}

TfrmBase::~TfrmBase() = default;

bool TfrmBase::FormKeyPress(QKeyEvent *event)
{
    if (!m_enterAsTab || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    focusNextChild();
    return true;
}

bool TfrmBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        m_keyEvent = nullptr;
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    // An ignored key travels on to the parents; the form sees it once, at its first receiver.
    if (event == m_keyEvent && m_keyTarget && target->isAncestorOf(m_keyTarget))
        return QDialog::eventFilter(watched, event);
    // Only keys aimed at this form's own controls: the nearest own form up the chain is this one,
    // so a form nested in another (or a dialog opened over it) handles its keys alone.
    for (QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *form = qobject_cast<TfrmBase *>(w)) {
            if (form != this || !isEnabled())
                break;
            m_keyEvent = event;
            m_keyTarget = target;
            if (FormKeyPress(static_cast<QKeyEvent *>(event))) {
                m_keyEvent = nullptr;
                return true;
            }
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBase::keyPressEvent(QKeyEvent *event)
{
    // Not the dialog defaults: Enter does not press a default button and Esc does not close.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmBase::showEvent(QShowEvent *event)
{
    // A window its caller placed (WA_Moved) stays where it was put.
    if (!m_placed && isWindow() && !testAttribute(Qt::WA_Moved)) {
        m_placed = true;
        PageHost *host = PageHost::instance();
        QWidget *main = host ? host->hostWindow() : nullptr;
        if (main && main != this && main->isVisible())
            move(main->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QDialog::showEvent(event);
}
