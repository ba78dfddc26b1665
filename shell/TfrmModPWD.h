#pragma once
#include "core/forms/TfrmBase.h"

class QLineEdit;
class QPushButton;

// The signed-in operator changes their own login password.
class TfrmModPWD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModPWD(QWidget *parent = nullptr);

    // The login takes at most this many characters.
    static constexpr int MaxPassword = 20;

    QLineEdit *edtCurUser = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtOldPWD = nullptr;
    QLineEdit *edtNewPWD = nullptr;
    QLineEdit *edtNewPWD2 = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void btnSaveClick();
};
