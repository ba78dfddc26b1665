#include "shell/TfrmLockSys.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "shell/OperatorStore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// exit() ends the event loop without closing the windows: no exit dialog on the way out.
std::function<void()> g_lockQuit = [] { QCoreApplication::exit(0); };
}

void TfrmLockSys::setQuitHook(std::function<void()> quit) { g_lockQuit = std::move(quit); }

TfrmLockSys::TfrmLockSys(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmLockSys"));
    setWindowTitle(QStringLiteral("系统锁定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnUnlock = new QPushButton(QStringLiteral("解锁"), this);
    btnUnlock->setObjectName(QStringLiteral("btnUnlock"));
    btnExit = new QPushButton(QStringLiteral("退出系统"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnUnlock->setAutoDefault(false);
    btnExit->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUnlock);
    buttons->addWidget(btnExit);
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("系统已锁定，请输入密码："), this));
    top->addWidget(edtPassword);
    top->addLayout(buttons);
    setFixedSize(312, 115);

    connect(btnUnlock, &QPushButton::clicked, this, &TfrmLockSys::unlock);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLockSys::exitProgram);
    edtPassword->setFocus();
}

void TfrmLockSys::unlock()
{
    const QString typed = edtPassword->text();
    // The check trims like the login; here blanks around the password make it wrong.
    bool ok = typed == typed.trimmed();
    m_tries.beforeCheck();
    try {
        // What the login kept, so that the lock opens with the server away; a run signed in
        // without the login dialog asks the database.
        if (const std::optional<bool> kept = OperatorStore::signInPasswordMatches(typed)) {
            ok = ok && *kept;
        } else if (ok && dm) {
            dm->ADOCon.reviveIfLost();
            ok = OperatorStore::passwordMatches(dm->ADOCon, G.LoginUserCode, typed);
        } else {
            ok = false;
        }
    } catch (const db::DbError &e) {
        // The password could not be checked: not a wrong try.
        ShowWarning(QStringLiteral("无法验证密码，暂不能解锁：") + e.message(), QStringLiteral("系统警告"));
        edtPassword->setFocus();
        return;
    }
    if (!ok) {
        m_tries.wrong();
        ShowWarning(QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！"), QStringLiteral("系统警告"));
        edtPassword->setFocus();
        edtPassword->selectAll();
        return;
    }
    m_unlocked = true;
    accept();
    // A session the server dropped meanwhile is made again now, as the next operation would;
    // a server still away is told by that operation.
    if (dm) {
        try {
            dm->ADOCon.reviveIfLost();
        } catch (const db::DbError &) {
        }
    }
}

void TfrmLockSys::exitProgram()
{
    if (!ShowQuestion(QStringLiteral("退出系统吗？"), QStringLiteral("系统询问")))
        return;
    if (dm)
        dm->ADOCon.close();
    m_unlocked = true;
    accept();
    g_lockQuit();
}

void TfrmLockSys::closeEvent(QCloseEvent *event)
{
    if (m_unlocked) {
        event->accept();
        return;
    }
    event->ignore();
    ShowWarning(QStringLiteral("请输入正确的密码解锁。"), QStringLiteral("系统警告"));
}

void TfrmLockSys::reject()
{
    // Esc is a way of closing like the close box.
    if (m_unlocked) {
        TfrmBase::reject();
        return;
    }
    ShowWarning(QStringLiteral("请输入正确的密码解锁。"), QStringLiteral("系统警告"));
}

void TfrmLockSys::keyPressEvent(QKeyEvent *event)
{
    // Esc is a way of closing like the close box.
    if (event->key() == Qt::Key_Escape && !m_unlocked) {
        ShowWarning(QStringLiteral("请输入正确的密码解锁。"), QStringLiteral("系统警告"));
        return;
    }
    TfrmBase::keyPressEvent(event);
}
