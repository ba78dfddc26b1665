#pragma once
#include "core/system/PasswordTries.h"
#include "core/forms/TfrmBase.h"

#include <functional>

class QLineEdit;
class QPushButton;

// The screen lock: stays until the signed-in operator types the password again, or ends
// the program.
class TfrmLockSys : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLockSys(QWidget *parent = nullptr);

    bool unlocked() const { return m_unlocked; }
    // How "退出系统" ends the run; tests replace it.
    static void setQuitHook(std::function<void()> quit);

    QLineEdit *edtPassword = nullptr;
    QPushButton *btnUnlock = nullptr;
    QPushButton *btnExit = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void unlock();
    void exitProgram();
    bool m_unlocked = false;
    PasswordTries m_tries;
};
