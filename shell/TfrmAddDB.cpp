/*
 * Asks for the name, password and note of a new account set and has AccountSets create it. The
 * constructor builds the form and wires the buttons; btnOKClick() passes the input on, shows the
 * outcome and decides from its code whether the dialog stays open.
 */
#include "shell/TfrmAddDB.h"
#include "shell/AccountSets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddDB::TfrmAddDB(AccountSets &sets, const QString &defaultPassword, QWidget *parent)
    : TfrmBase(parent), m_sets(sets), m_defaultPassword(defaultPassword)
{
    setObjectName(QStringLiteral("frmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    resize(400, 260);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // Matches the 60 characters of the DBName column in MultiDBTable, where account sets are
    // listed.
    edtName->setMaxLength(60);
    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    lbPwdHint = new QLabel(QStringLiteral("(默认密码：") + AccountSetInstall::defaultPasswordHint(defaultPassword)
                               + QStringLiteral(")"),
                           this);
    lbPwdHint->setObjectName(QStringLiteral("lbPwdHint"));
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    // Tab moves on to the next field instead of putting a tab character into the note.
    mmNote->setTabChangesFocus(true);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("账套名称："), this), 0, 0);
    fields->addWidget(edtName, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("账套密码："), this), 1, 0);
    fields->addWidget(edtPwd, 1, 1);
    fields->addWidget(lbPwdHint, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("账套说明："), this), 2, 0, Qt::AlignTop);
    fields->addWidget(mmNote, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // OK goes through btnOKClick() and not straight to accept, so that a rejected name can keep
    // the dialog open.
    connect(btnOK, &QPushButton::clicked, this, &TfrmAddDB::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The fields are passed as typed, together with the default password. The outcome is shown before
// the focus moves, so the user returns to the name field after reading the message.
void TfrmAddDB::btnOKClick()
{
    const AccountSetOutcome result =
        m_sets.create(edtName->text(), edtPwd->text(), mmNote->toPlainText(), m_defaultPassword);
    result.show();
    switch (result.code) {
    case AccountSetOutcome::NoName:
        edtName->setFocus();
        return;
    case AccountSetOutcome::TemplateName:
    case AccountSetOutcome::BadName:
    case AccountSetOutcome::FileExists:
        edtName->setFocus();
        // Selecting the rejected name lets the next keystroke replace it; an empty name, handled
        // above, has nothing to select.
        edtName->selectAll();
        return;
    // Failures not listed above also end in accept(), so an accepted dialog does not tell the
    // caller that a set was created.
    default:
        accept();   // made or failed, the dialog closes
    }
}
