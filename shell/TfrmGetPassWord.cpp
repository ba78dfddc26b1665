/*
 * Lets an operator who has forgotten the password set a new one after giving name, recovery
 * question and answer. Entering the name looks up the stored question, and submit has the store
 * match the three texts and return the operator's code. The new password is then asked for twice
 * and written under that code. Nothing is written before the last step, so every earlier return
 * leaves the old password in force.
 */
#include "shell/TfrmGetPassWord.h"
#include "core/forms/MsgBox.h"
#include "core/system/Dialogs.h"
#include "core/data/Tdm.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmModPWD.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetPassWord::TfrmGetPassWord(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGetPassWord"));
    setWindowTitle(QStringLiteral("找回密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtWenTi = new QLineEdit(this);
    edtWenTi->setObjectName(QStringLiteral("edtWenTi"));
    edtDaan = new QLineEdit(this);
    edtDaan->setObjectName(QStringLiteral("edtDaan"));
    btnYes = new QPushButton(QStringLiteral("提交(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnYes->setAutoDefault(false);
    btnClose->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员名称"), edtName);
    form->addRow(QStringLiteral("密码提示问题"), edtWenTi);
    form->addRow(QStringLiteral("密码提示答案"), edtDaan);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("提示：输入后请按回车键确认"), this));
    top->addLayout(form);
    top->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(340, 180)));

    // editingFinished comes both on Enter and when the focus leaves the field, so the question is
    // filled in whichever way the user moves on.
    connect(edtName, &QLineEdit::editingFinished, this, &TfrmGetPassWord::lookupQuestion);
    connect(edtName, &QLineEdit::returnPressed, edtDaan, [this] { edtDaan->setFocus(); });
    connect(edtDaan, &QLineEdit::returnPressed, this, &TfrmGetPassWord::submit);
    connect(btnYes, &QPushButton::clicked, this, &TfrmGetPassWord::submit);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edtName->setFocus();
}

// Does nothing for a blank name. An unknown name gives no message and leaves the question field as
// it was, and the user can also type the question by hand.
void TfrmGetPassWord::lookupQuestion()
{
    if (edtName->text().trimmed().isEmpty() || !dm)
        return;
    try {
        if (const auto op = OperatorStore::findByName(dm->ADOCon, edtName->text()))
            edtWenTi->setText(op->question);
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
}

void TfrmGetPassWord::submit()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入操作员名称。"));
        edtName->setFocus();
        return;
    }
    if (edtWenTi->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入密码提示问题。"));
        edtWenTi->setFocus();
        return;
    }
    if (edtDaan->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入密码提示答案。"));
        edtDaan->setFocus();
        return;
    }
    if (!dm)
        return;
    try {
        // The result is empty unless the three texts match one operator; the code it holds is what
        // setPassword uses below. The warning does not say which of the three was wrong.
        const auto code = OperatorStore::recoveryMatch(dm->ADOCon, edtName->text(), edtWenTi->text(), edtDaan->text());
        if (!code) {
            ShowWarning(QStringLiteral("密码找回失败，请正确填入您的信息。"));
            return;
        }
        // An empty optional means that the prompt was cancelled, unlike an empty string that was
        // confirmed. Cancelling either prompt ends without a message.
        const auto first = Dialogs::input(QStringLiteral("找回密码"), QStringLiteral("请输入新密码："), {}, true);
        if (!first)
            return;
        // The login box takes no more: a longer one could never be typed there (stored trimmed).
        if (first->trimmed().size() > TfrmModPWD::MaxPassword) {
            ShowWarning(QStringLiteral("新密码不能超过20个字符，密码未修改。"));
            return;
        }
        const auto second = Dialogs::input(QStringLiteral("找回密码"), QStringLiteral("请再次输入新密码："), {}, true);
        if (!second)
            return;
        // Both sides are trimmed, so "abc" and "abc " count as the same password, in line with the
        // way it is stored.
        if (first->trimmed() != second->trimmed()) {
            ShowWarning(QStringLiteral("两次输入的新密码不一致，密码未修改。"));
            return;
        }
        OperatorStore::setPassword(dm->ADOCon, *code, *first);
        // The dialog is not closed after success; the user leaves it with "关闭".
        Dialogs::box(Dialogs::Kind::Information, QStringLiteral("友情提示"),
                     QStringLiteral("新密码已设置成功，请使用新密码登陆。"));
    } catch (const db::DbError &e) {
        // Covers the match as well as the write, so a database error at either step is reported
        // here and the dialog stays open.
        ShowError(QStringLiteral("找回失败：") + e.message());
    }
}
