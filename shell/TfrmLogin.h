#pragma once
#include "core/system/PasswordTries.h"
#include <QComboBox>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The operator list of the login dialog: filled from the database each time it drops down.
class LoginNameBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override;
};

// "系统登陆": which operator works, checked against ZlUserInfo. On success the operator's code
// and name become program-wide values and the code is remembered as LastLoginUser. The
// typed password is not kept: later checks (screen lock, own password) ask the database.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    bool CanLogin() const { return m_canLogin; }

    // The start-up screen: shows the dialog modally; true after a successful login.
    static bool run();

    QLineEdit *edtCode = nullptr;       // hidden: the chosen operator's code
    LoginNameBox *cbbName = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QLabel *lblGetPassWord = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void login();
    void openGetPassWord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillNames();
    void lookupCode();
    void nameChosen(const QString &text);
    void setName(const QString &name);
    void refuse(const QString &text);

    bool m_canLogin = false;
    PasswordTries m_tries;
};
