#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal dialog of class T once its own event loop runs (exec() blocks the
// test otherwise). The action must close the dialog.
template <class T>
void onNextModal(std::function<void(T *)> action, int attempts = 500)
{
    QTimer::singleShot(10, qApp, [action, attempts] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            action(w);
            return;
        }
        if (attempts > 0)
            onNextModal<T>(action, attempts - 1);
    });
}
