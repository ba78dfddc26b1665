/*
 * Switches a form's registered controls between editable and inert, recording at each lock which
 * were usable so that unlocking gives back just those. The controls are held by plain pointer and
 * must still exist whenever set runs.
 */
#include "core/bill/EditLock.h"

#include <QLineEdit>

void EditLock::add(QWidget *control)
{
    if (control)
        m_editors.push_back({control});
}

void EditLock::set(bool locked)
{
    // A second lock in a row would record the locked state as the control's own, and unlocking
    // would then leave it inert.
    if (locked == m_locked)
        return;
    m_locked = locked;
    for (Editor &e : m_editors) {
        auto *box = qobject_cast<QLineEdit *>(e.control);
        if (locked)
            e.usable = box ? !box->isReadOnly() : e.control->isEnabled();
        if (!e.usable)
            continue;   // off by the form's own rule, and left to it
        if (box) {
            if (locked)
                e.sheet = box->styleSheet();
            box->setReadOnly(locked);
            box->setStyleSheet(locked ? QStringLiteral("background: #EEEEEE;") : e.sheet);
        } else {
            e.control->setEnabled(!locked);
        }
    }
}
