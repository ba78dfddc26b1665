/*
 * Routes each message helper to Dialogs::box with the kind that matches it, the one-argument forms
 * first adding their standard title. Only ShowQuestion passes the answer on; the others drop it.
 * installOwnMessageBox hands Dialogs a presenter that builds a fresh TfrmMsgDialog for each prompt
 * and returns its result.
 */
#include "core/forms/MsgBox.h"
#include "core/system/Dialogs.h"
#include "core/forms/TfrmMsgDialog.h"

#include <QApplication>
#include <QPushButton>

void ShowInfo(const QString &message, const QString &title) { Dialogs::box(Dialogs::Kind::Information, title, message); }
void ShowWarning(const QString &message, const QString &title) { Dialogs::box(Dialogs::Kind::Warning, title, message); }
void ShowError(const QString &message, const QString &title) { Dialogs::box(Dialogs::Kind::Error, title, message); }
bool ShowQuestion(const QString &message, const QString &title)
{
    return Dialogs::box(Dialogs::Kind::Question, title, message);
}
void ShowTip(const QString &message, const QString &title) { Dialogs::box(Dialogs::Kind::Tip, title, message); }
void ShowWarning(const QString &message) { ShowWarning(message, QStringLiteral("系统警告")); }
void ShowError(const QString &message) { ShowError(message, QStringLiteral("错误提示")); }

void installOwnMessageBox()
{
    Dialogs::setBoxPresenter([](const Dialogs::Prompt &p) {
        // Without widgets (the administration tool) there is no box to show.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            qWarning("%s: %s", qPrintable(p.title), qPrintable(p.text));
            return false;
        }
        // An open modal dialog comes first: a box parented to the window beneath it could end up
        // behind it.
        QWidget *parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        TfrmMsgDialog dlg(parent);
        // Only a question or a tip keeps the cancel button.
        if (p.kind != Dialogs::Kind::Question && p.kind != Dialogs::Kind::Tip)
            dlg.btnCancel->hide();
        return dlg.ShowMessage(p.title, p.text);
    });
}
