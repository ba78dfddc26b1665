#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// "找回密码": an operator who answers the recovery question sets a new password.
class TfrmGetPassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetPassWord(QWidget *parent = nullptr);

    QLineEdit *edtName = nullptr;
    QLineEdit *edtWenTi = nullptr;
    QLineEdit *edtDaan = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    void submit();

private:
    void lookupQuestion();
};
