#pragma once
#include <QCoreApplication>
#include <QGuiApplication>

// The wait cursor for the lifetime of the object (also when the work throws).
class WaitCursor {
public:
    WaitCursor() : m_gui(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_gui)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_gui)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_gui;
};
