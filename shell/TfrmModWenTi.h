/*
 * Declares a dialog whose widgets carry its state: showEvent proposes the old question, and
 * btnYesClick reads the fields back when the operator confirms.
 */
#pragma once
#include "core/forms/TfrmBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The signed-in operator changes their own password recovery question and answer.
class TfrmModWenTi : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModWenTi(QWidget *parent = nullptr);

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtPassword = nullptr;
    QComboBox *cbbOldWenTi = nullptr;
    QComboBox *cbbNewWenTi = nullptr;
    QLineEdit *edtOldDaan = nullptr;
    QLineEdit *edtNewDaan = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Derived from the text of edtCode, so that field must stay read-only.
    QString operatorCode() const;
    void btnYesClick();
};
