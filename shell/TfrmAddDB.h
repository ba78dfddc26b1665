/*
 * Declares a dialog with name, password and note fields that keeps its AccountSets by reference,
 * so that object must outlive the dialog, while the default password is held as its own string.
 */
#pragma once
#include "core/forms/TfrmBase.h"

class AccountSets;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "新建账套": a new single-user set, made through the chooser's list connection.
class TfrmAddDB : public TfrmBase {
    Q_OBJECT
public:
    TfrmAddDB(AccountSets &sets, const QString &defaultPassword, QWidget *parent = nullptr);

    void btnOKClick();

    QLineEdit *edtName = nullptr;
    QLineEdit *edtPwd = nullptr;
    QLabel *lbPwdHint = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    AccountSets &m_sets;
    QString m_defaultPassword;
};
