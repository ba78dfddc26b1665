/*
 * Builds a fixed-size dialog in which the operator named in G.LoginUserCode replaces their
 * password. The constructor lays out the fields and connects the buttons; saving then runs through
 * btnSaveClick, which checks the old password against the database, compares and measures the new
 * one, and stores it through OperatorStore. Each refused check shows a box and leaves the dialog
 * open, and only a completed store closes it with accept.
 */
#include "shell/TfrmModPWD.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "shell/OperatorStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModPWD::TfrmModPWD(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto edit = [this](const char *name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtCurUser = edit("edtCurUser", false);
    edtUserName = edit("edtUserName", false);
    for (QLineEdit *e : {edtCurUser, edtUserName}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    // Shown for information only: btnSaveClick takes the code from G.LoginUserCode again, not from
    // this box.
    edtCurUser->setText(G.LoginUserCode.trimmed());
    edtUserName->setText(G.LoginUserName.trimmed());
    edtOldPWD = edit("edtOldPWD", true);
    edtNewPWD = edit("edtNewPWD", true);
    edtNewPWD2 = edit("edtNewPWD2", true);
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Both buttons give up Qt's auto-default role in dialogs, so Enter in a password field does
    // not press one of them.
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);

    auto *user = new QHBoxLayout;
    user->addWidget(edtCurUser);
    user->addWidget(edtUserName);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前用户"), user);
    form->addRow(QStringLiteral("旧密码"), edtOldPWD);
    form->addRow(QStringLiteral("新密码"), edtNewPWD);
    form->addRow(QStringLiteral("确认新密码"), edtNewPWD2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addStretch();
    top->addLayout(buttons);
    setFixedSize(292, 192);

    connect(btnSave, &QPushButton::clicked, this, &TfrmModPWD::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edtOldPWD->setFocus();
}

void TfrmModPWD::btnSaveClick()
{
    const QString title = QStringLiteral("系统警告");
    try {
        // A null dm takes the same branch as a wrong password, so the calls further down can use
        // dm->ADOCon without another test.
        if (!dm || !OperatorStore::passwordMatches(dm->ADOCon, G.LoginUserCode, edtOldPWD->text())) {
            ShowWarning(QStringLiteral("旧密码不正确。"), title);
            edtOldPWD->setFocus();
            return;
        }
        const QString fresh = edtNewPWD->text().trimmed();
        if (fresh != edtNewPWD2->text().trimmed()) {
            ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"), title);
            edtNewPWD2->setFocus();
            edtNewPWD2->selectAll();
            return;
        }
        // Measured after trimming, so outer spaces do not count: 20 characters pass, 21 are
        // refused.
        if (fresh.size() > MaxPassword) {
            ShowWarning(QStringLiteral("新密码不能超过20个字符。"), title);
            edtNewPWD->setFocus();
            edtNewPWD->selectAll();
            return;
        }
        OperatorStore::setPassword(dm->ADOCon, G.LoginUserCode, fresh);
        // Reached only once setPassword has returned: a DbError there jumps to the catch, so this
        // call never gets a password whose storing failed.
        OperatorStore::keepSignInPassword(fresh);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("修改失败，错误信息：") + e.message(), QStringLiteral("错误提示"));
        return;
    }
    ShowInfo(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"), QStringLiteral("友情提示"));
    accept();
}
