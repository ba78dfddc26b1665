/*
 * Runs one dialog in two modes, adding an operator or changing one, with FOpt telling them apart.
 * A prepare method fills the fields and sets the mode, exec shows the dialog, and save checks the
 * input, writes through OperatorStore and closes the dialog on success. Typing is filtered key by
 * key in the code and password fields, and the whole values are checked again on saving. For a
 * change, the record as it was read is kept and handed to the store, so that an operator altered
 * or deleted in the meantime is noticed instead of being overwritten.
 */
#include "shell/TfrmEditUser.h"
#include "core/forms/MsgBox.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/forms/PageHost.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/forms/WaitCursor.h"
#include "core/data/Tdm.h"
#include "shell/OperatorStore.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString BadCode = QStringLiteral("非法的用户编号。");
const QString BadPassword = QStringLiteral("非法的密码字符。");

// Plain ranges instead of QChar::isLetterOrNumber, which would also take Chinese characters and
// full-width digits.
bool asciiAlnum(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool codeChar(QChar c) { return asciiAlnum(c); }
bool passwordChar(QChar c)
{
    return asciiAlnum(c) || c == QLatin1Char('!') || c == QLatin1Char('.') || c == QLatin1Char('_')
        || c == QLatin1Char('~');
}
// Whole characters: a character outside the BMP is one refused character, never two halves.
bool allOf(const QString &text, bool (*ok)(QChar))
{
    // The loop sees UTF-16 units, and neither half of a surrogate pair is in the permitted sets,
    // so such a character fails at its first half. Empty text passes: callers that need a value
    // must test for that themselves.
    for (QChar c : text)
        if (!ok(c))
            return false;
    return true;
}

} // namespace

TfrmEditUser::TfrmEditUser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditUser"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(10);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(20);
    edtPwd1 = new QLineEdit(this);
    edtPwd1->setObjectName(QStringLiteral("edtPwd1"));
    edtPwd2 = new QLineEdit(this);
    edtPwd2->setObjectName(QStringLiteral("edtPwd2"));
    for (QLineEdit *e : {edtPwd1, edtPwd2}) {
        e->setMaxLength(20);
        e->setEchoMode(QLineEdit::Password);
    }
    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->addItems({QStringLiteral("使用"), QStringLiteral("停用")});
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setFixedHeight(60);
    cbbWen = new QComboBox(this);
    cbbWen->setObjectName(QStringLiteral("cbbWen"));
    cbbWen->setEditable(true);
    cbbWen->addItems(OperatorStore::recoveryQuestions());
    edtTi = new QLineEdit(this);
    edtTi->setObjectName(QStringLiteral("edtTi"));
    edtTi->setMaxLength(50);
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnSave->setAutoDefault(false);
    btnExit->setAutoDefault(false);

    // These three fields take a restricted character set. Input methods are left enabled so that
    // composed text reaches eventFilter as an event whose committed string can be checked there.
    for (QWidget *w : {static_cast<QWidget *>(edtCode), static_cast<QWidget *>(edtPwd1), static_cast<QWidget *>(edtPwd2)}) {
        w->installEventFilter(this);
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户编码 "), edtCode);
    form->addRow(QStringLiteral("登陆名称 "), edtName);
    form->addRow(QStringLiteral("登陆密码 "), edtPwd1);
    form->addRow(QStringLiteral("确认密码 "), edtPwd2);
    form->addRow(QStringLiteral("使用状态 "), cbbState);
    form->addRow(QStringLiteral("用户描述 "), mmNote);
    form->addRow(QStringLiteral("提示问题 "), cbbWen);
    form->addRow(QStringLiteral("问题答案"), edtTi);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    // The size is fixed before the dialog is centred below, because the centring uses rect().
    setFixedSize(sizeHint().expandedTo(QSize(420, 360)));

    connect(btnSave, &QPushButton::clicked, this, &TfrmEditUser::save);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    if (PageHost *host = PageHost::instance())
        if (QWidget *main = host->hostWindow())
            move(main->geometry().center() - rect().center());
}

void TfrmEditUser::prepareAdd()
{
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增用户"));
    for (QLineEdit *e : {edtCode, edtName, edtPwd1, edtPwd2, edtTi})
        e->clear();
    mmNote->clear();
    // Filling the combo box selected its first question. Emptying the text leaves nothing preset,
    // so CheckInput makes the user pick or type one.
    cbbWen->setEditText(QString());
    cbbState->setCurrentIndex(0);
    // Undoes the lock that prepareEdit puts on the code field, in case the same dialog was used
    // for a change before.
    edtCode->setReadOnly(false);
    edtCode->setEnabled(true);
    edtCode->setFocus();
}

// Reads the operator afresh and returns false, with the reason already shown, when the read fails
// or nobody has this code. The data module dm must exist, as it is used here without a test.
bool TfrmEditUser::prepareEdit(const QString &AUserCode)
{
    FOpt = otEdit;
    setWindowTitle(QStringLiteral("修改用户"));
    std::optional<OperatorStore::Operator> op;
    try {
        op = OperatorStore::findByCode(dm->ADOCon, AUserCode);
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
        return false;
    }
    if (!op) {
        ShowWarning(QStringLiteral("没有此用户信息。"));
        return false;
    }
    // A fresh record was just read, so a deletion found during an earlier edit no longer applies.
    m_gone = false;
    showOperator(*op);
    // The code is what the store finds the record by, so it cannot be changed in this mode.
    edtCode->setReadOnly(true);
    edtCode->setEnabled(false);
    edtName->setFocus();
    return true;
}

void TfrmEditUser::showOperator(const OperatorStore::Operator &op)
{
    // The fields and the record used for comparison are replaced together; if only one were, the
    // next save would be compared with something the user never saw.
    m_loaded = op;
    edtCode->setText(op.code);
    edtName->setText(op.name);
    mmNote->setPlainText(op.note);
    // Only state 1 counts as in use (index 0); any other stored number shows as index 1, "停用".
    cbbState->setCurrentIndex(op.useState == 1 ? 0 : 1);
    // Passwords, question and answer are left blank instead of showing the stored ones, so text
    // found in them on saving was entered by the user.
    for (QLineEdit *e : {edtPwd1, edtPwd2, edtTi})
        e->clear();
    cbbWen->setEditText(QString());
}

void TfrmEditUser::AddUser()
{
    prepareAdd();
    exec();
}

// True means that the dialog was shown, not that something was saved; saved() tells that.
bool TfrmEditUser::EditUser(const QString &AUserCode)
{
    if (!prepareEdit(AUserCode))
        return false;
    exec();
    return true;
}

// A database error passes through to CheckInput, which catches and reports it.
bool TfrmEditUser::UserExists(const QString &code)
{
    return OperatorStore::exists(dm->ADOCon, code);
}

// Stops at the first failure, shows its message and puts the focus on the field concerned. Tests
// on the fields come first and the database is asked near the end, so incomplete input costs no
// query.
bool TfrmEditUser::CheckInput()
{
    // Returns false in every case, so that a check can warn, set the focus and leave in one
    // statement.
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowWarning(text);
        if (focus)
            focus->setFocus();
        return false;
    };
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty())
        return refuse(QStringLiteral("用户编码不能为空。"), edtCode);
    // Pasted text passes no key filter: the same rule once more on the whole value.
    if (FOpt == otAdd && !allOf(code, codeChar))
        return refuse(BadCode, edtCode);
    if (edtName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("用户名称不能为空。"), edtName);
    // A recovery question and answer are demanded for a new operator only. In a change both fields
    // start blank and may stay so.
    if (FOpt == otAdd) {
        if (cbbWen->currentText().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("请输入密码提示问题，用于找回密码。"));
            cbbWen->setFocus();
            cbbWen->showPopup();
            return false;
        }
        if (edtTi->text().trimmed().isEmpty())
            return refuse(QStringLiteral("请输入密码提示问题的回答，用于找回客码。"), edtTi);
    }
    // Compared without outer spaces, while the next check looks at the raw text. "abc" and "abc "
    // agree here, yet "abc " in the first field is then refused, because a space is not a
    // permitted password character.
    if (edtPwd1->text().trimmed() != edtPwd2->text().trimmed())
        return refuse(QStringLiteral("两次输入的用户密码不一致，请重新输入。"), edtPwd2);
    // An empty password passes this test, in both modes.
    if (!allOf(edtPwd1->text(), passwordChar))
        return refuse(BadPassword, edtPwd1);
    if (cbbState->currentText().isEmpty())
        return refuse(QStringLiteral("请选择该用户的状态。"), cbbState);
    // The note is stored trimmed, in a column of 255 letters: a longer one is refused, and kept.
    if (mmNote->toPlainText().trimmed().toUcs4().size() > 255)
        return refuse(QStringLiteral("用户描述不能超过255个字符。"), mmNote);
    // Applies to both modes: a built-in account must stay usable.
    if (cbbState->currentText() == QStringLiteral("停用") && OperatorStore::isBuiltIn(code))
        return refuse(QStringLiteral("系统内置帐号，不能停用。"), cbbState);
    // A changed operator keeps its code, so the search for duplicates concerns additions alone; in
    // a change it would find the very record being edited.
    if (FOpt == otAdd) {
        try {
            if (UserExists(code))
                return refuse(QStringLiteral("系统已存在相同的用户编码，请重新输入。"), edtCode);
        } catch (const db::DbError &e) {
            Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
            return false;
        }
        // The built-in administrator's name is reserved as well as the built-in codes, so an
        // ordinary code with that name is also refused.
        if (OperatorStore::isBuiltIn(code) || edtName->text().trimmed() == OperatorStore::AdminName)
            return refuse(QStringLiteral("该用户为系统内置帐户，不能添加，请重新输入。"), edtCode);
    }
    return true;
}

// Expects CheckInput to have passed. The texts are handed over as typed, outer spaces included.
// Any standard exception becomes false, and save then shows one general message.
bool TfrmEditUser::SaveNewUser()
{
    WaitCursor wait;
    OperatorStore::NewOperator op;
    op.code = edtCode->text();
    op.name = edtName->text();
    op.password = edtPwd1->text();
    op.useState = cbbState->currentText() == QStringLiteral("使用") ? 1 : 0;
    op.question = cbbWen->currentText();
    op.answer = edtTi->text();
    op.note = mmNote->toPlainText();
    try {
        OperatorStore::addOperator(dm->ADOCon, op);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Ends in one of four ways: done, the record deleted, the record changed by someone else, or an
// exception. All but the first return false after showing a message, which is why save adds none
// of its own.
bool TfrmEditUser::SaveEditedUser()
{
    OperatorStore::OperatorChange ch;
    ch.code = edtCode->text();
    ch.name = edtName->text();
    ch.password = edtPwd1->text();
    ch.useState = cbbState->currentText() == QStringLiteral("使用") ? 1 : 0;
    ch.question = cbbWen->currentText();
    ch.answer = edtTi->text();
    ch.note = mmNote->toPlainText();
    // Once the record is known to be deleted, further saves are refused without asking the
    // database. The window stays open, so the typed text can still be read.
    if (m_gone) {
        ShowWarning(TfrmBaseBaseInfoInput::deletedText());
        return false;
    }
    try {
        // m_loaded goes along as the state the user started from, which lets the store tell an
        // outside change from the user's own.
        switch (OperatorStore::changeOperator(dm->ADOCon, ch, m_loaded)) {
        case OperatorStore::ChangeResult::Done:
            // One's own new password is what the screen lock asks from now on.
            if (!ch.password.trimmed().isEmpty() && OperatorStore::sameOperator(ch.code, G.LoginUserCode))
                OperatorStore::keepSignInPassword(ch.password);
            return true;
        case OperatorStore::ChangeResult::Gone:
            m_gone = true;
            ShowWarning(TfrmBaseBaseInfoInput::deletedText());
            return false;
        case OperatorStore::ChangeResult::Changed:
            if (const auto now = OperatorStore::findByCode(dm->ADOCon, ch.code)) {
                // Shows what is stored now and makes it the new basis for comparison. The user's
                // edits and typed passwords are dropped, so they have to be entered again before
                // the next save, which can then succeed.
                showOperator(*now);
                ShowWarning(TfrmBaseBaseInfoInput::changedShownText());
            } else {
                // The record was reported as changed but has disappeared by the time it is read
                // again, so it is treated like a deletion.
                m_gone = true;
                ShowWarning(TfrmBaseBaseInfoInput::deletedText());
            }
            return false;
        }
    } catch (const std::exception &) {
    }
    // Reached after a caught exception, since the handled results return inside the switch.
    Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), QStringLiteral("修改用户失败，请关闭该窗口重试"));
    return false;
}

void TfrmEditUser::save()
{
    // The test for dm comes first because CheckInput may query the database through it.
    if (!dm || !CheckInput())
        return;
    if (FOpt == otAdd) {
        if (!SaveNewUser()) {
            Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"),
                         QStringLiteral("添加用户失败，请关闭该窗口重试。"));
            return;
        }
        Dialogs::box(Dialogs::Kind::Tip, QStringLiteral("友情提示"),
                     QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。"));
    } else {
        if (!SaveEditedUser())
            return;
        Dialogs::box(Dialogs::Kind::Tip, QStringLiteral("友情提示"),
                     QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    }
    // Set before accept(), which ends exec(), so the caller finds saved() already true when
    // AddUser or EditUser returns.
    m_saved = true;
    accept();
}

// Watches key presses and input-method commits on the code and password fields. Returning true
// swallows the event, so refused text never reaches the field. Pasting brings no typed characters
// through here and is left to CheckInput.
bool TfrmEditUser::eventFilter(QObject *watched, QEvent *event)
{
    const bool isCode = watched == edtCode;
    const bool isPwd = watched == edtPwd1 || watched == edtPwd2;
    if (isCode || isPwd) {
        QString typed;
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Backspace, Tab and Enter pass; so do keys that type nothing (arrows, Delete).
            if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return
                || k->key() == Qt::Key_Enter)
                return QDialog::eventFilter(watched, event);
            typed = k->text();
            // Shortcuts such as Ctrl+V, and Escape, carry a control character as their text.
            // Clearing it lets them through instead of refusing them as bad input.
            if (!typed.isEmpty() && !typed.at(0).isPrint())
                typed.clear();
        } else if (event->type() == QEvent::InputMethod) {
            // Only committed text is judged; while a word is still being composed, this string is
            // empty and the event passes.
            typed = static_cast<QInputMethodEvent *>(event)->commitString();
        }
        if (!typed.isEmpty() && !allOf(typed, isCode ? codeChar : passwordChar)) {
            // One bad character refuses the whole event: a commit of "ab中" into the code field
            // enters nothing, not "ab".
            ShowWarning(isCode ? BadCode : BadPassword);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
