#pragma once
#include <QString>

// Message-box shortcuts. They pass through Dialogs::box, so tests script them; the program
// shows them in its own box (TfrmMsgDialog) once installOwnMessageBox() has run.
void ShowInfo(const QString &message, const QString &title);
void ShowWarning(const QString &message, const QString &title);
void ShowError(const QString &message, const QString &title);
bool ShowQuestion(const QString &message, const QString &title);   // true: "是"
void ShowTip(const QString &message, const QString &title);
// The same under the titles most forms use: "系统警告" and "错误提示".
void ShowWarning(const QString &message);
void ShowError(const QString &message);

// Makes TfrmMsgDialog the presenter of every box but the system ones.
void installOwnMessageBox();
