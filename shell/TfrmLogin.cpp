/*
 * Signs an operator in through a modal dialog. The visible name list and the hidden code field are
 * kept in step: a chosen name is looked up to get its code, and the code proposed at start is
 * looked up to get its name. The code is what login() checks together with the typed password. A
 * successful check fills the program-wide operator values, writes the code to the settings file
 * and closes the dialog; a refused one leaves it open for another try. Database access goes
 * through the global dm, and without it the lookups and the login do nothing.
 */
#include "shell/TfrmLogin.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Tdm.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmGetPassWord.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString Title = QStringLiteral("提示");
} // namespace

// The hook runs before the base class opens the popup, so the list that drops down already holds
// the names just loaded.
void LoginNameBox::showPopup()
{
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(20);
    edtCode->setVisible(false);
    edtCode->setToolTip(QStringLiteral("请输入您的用户编码"));

    cbbName = new LoginNameBox(this);
    cbbName->setObjectName(QStringLiteral("cbbName"));
    cbbName->setEditable(false);
    cbbName->setToolTip(QStringLiteral("请选择您的用户名称"));
    cbbName->beforePopup = [this] { fillNames(); };
    cbbName->installEventFilter(this);

    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setMaxLength(20);
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setToolTip(QStringLiteral("请正确键入您的验证密码"));

    lblGetPassWord = new QLabel(QStringLiteral("<a href=\"#\">忘记密码？点击这里找回</a>"), this);
    lblGetPassWord->setObjectName(QStringLiteral("lblGetPassWord"));
    auto *note = new QLabel(QStringLiteral("友情提示：默认密码为空，直接点击登陆即可！"), this);
    note->setObjectName(QStringLiteral("lblNote"));

    btnLogin = new QPushButton(QStringLiteral("登 陆(&L)"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnCancel = new QPushButton(QStringLiteral("退 出(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is routed by the fields themselves, never to a default button.
    btnLogin->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员"), this), 0, 0);
    grid->addWidget(cbbName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密    码"), this), 1, 0);
    grid->addWidget(edtPassWord, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(lblGetPassWord);
    top->addWidget(note);
    top->addLayout(buttons);
    // Takes the larger value in each direction: a size hint of 340 by 230 gives a dialog of 360 by
    // 230.
    setFixedSize(sizeHint().expandedTo(QSize(360, 200)));

    connect(edtCode, &QLineEdit::editingFinished, this, &TfrmLogin::lookupCode);
    connect(edtCode, &QLineEdit::returnPressed, edtPassWord, [this] { edtPassWord->setFocus(); });
    // Enter in the password field and a click on the button end in the same login().
    connect(edtPassWord, &QLineEdit::returnPressed, this, &TfrmLogin::login);
    connect(cbbName, &QComboBox::currentTextChanged, this, &TfrmLogin::nameChosen);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::login);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_canLogin = false;
        reject();
    });
    connect(lblGetPassWord, &QLabel::linkActivated, this, &TfrmLogin::openGetPassWord);

    m_canLogin = false;
    // With IfLogin at 1 the last operator's code is proposed and the list stays empty until it
    // drops down. Otherwise the names are loaded at once and the Admin code is proposed.
    if (G.IfLogin == 1) {
        edtCode->setText(G.LastLoginUser.trimmed());
    } else {
        fillNames();
        edtCode->setText(OperatorStore::Admin);
    }
    // Turns the proposed code into the selected name. If the code is not found, no name is
    // selected and login() refuses until one is chosen.
    lookupCode();
    edtPassWord->setFocus();
    // rect().center() is half the dialog's size, so the difference is its top left corner. This
    // needs the fixed size set above.
    if (const QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// Blocks until the dialog closes. The answer comes from CanLogin(), so the close box and Esc count
// as not signed in.
bool TfrmLogin::run()
{
    TfrmLogin f;
    f.exec();
    return f.CanLogin();
}

void TfrmLogin::fillNames()
{
    if (!dm)
        return;
    const QString current = cbbName->currentText();
    QStringList names;
    try {
        // Read before the list is cleared, so a failing query leaves the old names in place.
        names = OperatorStore::activeNames(dm->ADOCon);
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::SystemWarning, Title, e.message());
        return;
    }
    // Refilling changes the current text. Unblocked, that would run nameChosen() and could put the
    // first operator's code into edtCode.
    QSignalBlocker block(cbbName);
    cbbName->clear();
    cbbName->addItems(names);
    // findText() gives -1 for a name that is no longer in the list, which leaves nothing selected.
    cbbName->setCurrentIndex(cbbName->findText(current));
}

// Selects a name without waking nameChosen(). A name the list lacks is appended first, as happens
// at start when the list has not been filled yet.
void TfrmLogin::setName(const QString &name)
{
    QSignalBlocker block(cbbName);
    int i = cbbName->findText(name);
    if (i < 0) {
        cbbName->addItem(name);
        i = cbbName->count() - 1;
    }
    cbbName->setCurrentIndex(i);
}

// On a hit the stored code and name replace what the fields show; an unknown code changes nothing.
void TfrmLogin::lookupCode()
{
    if (!dm)
        return;
    WaitCursor wait;
    try {
        if (const auto op = OperatorStore::findByCode(dm->ADOCon, edtCode->text())) {
            edtCode->setText(op->code);
            setName(op->name);
        }
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::SystemWarning, Title, e.message());
    }
}

// Answers a choice in the list. An empty text, as when nothing is selected, is ignored, and
// setName() blocks signals, so this method does not call itself again.
void TfrmLogin::nameChosen(const QString &text)
{
    if (text.trimmed().isEmpty() || !dm)
        return;
    try {
        if (const auto op = OperatorStore::findByName(dm->ADOCon, text)) {
            edtCode->setText(op->code);
            setName(op->name);
            edtPassWord->setFocus();
        }
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::SystemWarning, Title, e.message());
    }
}

// Returns void so that login() can show the message and leave in one return statement.
void TfrmLogin::refuse(const QString &text)
{
    Dialogs::box(Dialogs::Kind::SystemWarning, Title, text);
}

void TfrmLogin::login()
{
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty())
        return refuse(QStringLiteral("请键入用户编码。"));
    if (cbbName->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("用户名称不能为空。"));
    if (!dm)
        return;
    try {
        // Runs before each check of a password; a database error then counts neither as a wrong
        // try nor as a right one.
        m_tries.beforeCheck();
        const auto check = OperatorStore::checkLogin(dm->ADOCon, code, edtPassWord->text());
        // An unknown code counts as a wrong try just like a refused password.
        if (check != OperatorStore::LoginCheck::Ok)
            m_tries.wrong();
        if (check == OperatorStore::LoginCheck::UnknownCode)
            return refuse(QStringLiteral("此用户编码不存在。"));
        if (check == OperatorStore::LoginCheck::Refused) {
            refuse(QStringLiteral("登陆失败，用户名或密码错误，请重新输入您的密码。"));
            edtPassWord->selectAll();
            edtPassWord->setFocus();
            return;
        }
    } catch (const db::DbError &e) {
        return refuse(e.message());
    }
    m_tries.right();
    // Must come before the field is cleared below. The screen lock later compares its input with
    // what is kept here.
    OperatorStore::keepSignInPassword(edtPassWord->text());
    G.LoginUserCode = code;
    G.LoginUserName = cbbName->currentText().trimmed();
    G.LastLoginUser = code;
    edtPassWord->clear();
    m_canLogin = true;
    IniFile ini(G.settingsPath());
    ini.writeString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"), code);
    // Signed in all the same; the next start proposes whom the file still names.
    if (!ini.save(G.settingsPath()))
        Dialogs::box(Dialogs::Kind::SystemWarning, Title, QStringLiteral("保存设置失败：") + ini.errorString());
    accept();
}

void TfrmLogin::openGetPassWord()
{
    TfrmGetPassWord f(this);
    f.exec();
}

// Installed on cbbName by the constructor. Returning true swallows the key, so letters and arrows
// cannot change the selection in the closed list.
bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Typing in the name box only opens the list (Tab still moves on).
    if (watched == cbbName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            cbbName->showPopup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
