/*
 * Builds a dialog that replaces the signed-in operator's recovery question and answer. The
 * constructor puts the operator into a read-only field, showEvent asks the database for the
 * present question, and btnYesClick hands the password, the old pair and the new pair to
 * OperatorStore::changeRecovery, which decides whether they are accepted. The operator's code is
 * not kept in a member: both later steps parse it back out of the text of edtCode.
 */
#include "shell/TfrmModWenTi.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "shell/OperatorStore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModWenTi::TfrmModWenTi(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmModWenTi"));
    setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // operatorCode() relies on this form, the code, then ')', then the name; a different separator
    // here must be changed there too.
    edtCode = new QLineEdit(G.LoginUserCode.trimmed() + QLatin1Char(')') + G.LoginUserName.trimmed(), this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setReadOnly(true);
    edtCode->setEnabled(false);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->addItems(OperatorStore::recoveryQuestions());
        // Adding items to an empty combo box selects the first one, so the selection is cleared to
        // start without a question.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        return c;
    };
    cbbOldWenTi = combo("cbbOldWenTi");
    cbbNewWenTi = combo("cbbNewWenTi");
    edtOldDaan = new QLineEdit(this);
    edtOldDaan->setObjectName(QStringLiteral("edtOldDaan"));
    edtNewDaan = new QLineEdit(this);
    edtNewDaan->setObjectName(QStringLiteral("edtNewDaan"));
    btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnYes->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前操作员"), edtCode);
    form->addRow(QStringLiteral("操作员密码"), edtPassword);
    form->addRow(QStringLiteral("旧的密码问题"), cbbOldWenTi);
    form->addRow(QStringLiteral("旧的密码答案"), edtOldDaan);
    form->addRow(QStringLiteral("新的密码问题 "), cbbNewWenTi);
    form->addRow(QStringLiteral("新的密码答案"), edtNewDaan);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addStretch();
    top->addLayout(buttons);
    setFixedSize(413, 228);

    connect(btnYes, &QPushButton::clicked, this, &TfrmModWenTi::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmModWenTi::operatorCode() const
{
    // Section 0 is the text before the first ')': "01)Li" gives "01".
    return edtCode->text().section(QLatin1Char(')'), 0, 0).trimmed();
}

void TfrmModWenTi::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (!dm)
        return;
    try {
        // Each show event that gets an answer here overwrites the text in the box, including a
        // question typed earlier.
        cbbOldWenTi->setEditText(OperatorStore::recoveryQuestion(dm->ADOCon, operatorCode()));
    } catch (const db::DbError &) {
        // Only a proposal: the operator can type the question.
    }
}

void TfrmModWenTi::btnYesClick()
{
    try {
        // One false result stands for every refusal, and a null dm lands here too, so the message
        // names no single field.
        if (!dm || !OperatorStore::changeRecovery(dm->ADOCon, operatorCode(), edtPassword->text(),
                                                  cbbOldWenTi->currentText(), edtOldDaan->text(),
                                                  cbbNewWenTi->currentText(), edtNewDaan->text())) {
            ShowWarning(QStringLiteral("密码或密码提示问题错误，请重新输入。"), QStringLiteral("系统警告"));
            return;
        }
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }
    ShowTip(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"), QStringLiteral("友情提示"));
    accept();
}
