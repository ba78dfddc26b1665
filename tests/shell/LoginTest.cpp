#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Tdm.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmGetPassWord.h"
#include "shell/TfrmLogin.h"
#include "shell/TfrmStartTip.h"
#include "shell/TfrmSysSet.h"
#include "tests/common/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <unistd.h>
#include <QTest>
#include <tuple>

namespace {

const QString WrongPassword = QStringLiteral("登陆失败，用户名或密码错误，请重新输入您的密码。");

class Login : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        add(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("secret"), 1, QStringLiteral("我的生日是多少"));
        add(QStringLiteral("u2"), QStringLiteral("李四"), QStringLiteral("secret"), 0, {});
        add(QStringLiteral("u3"), QStringLiteral("王五"), QString(), 1, {});
    }
    void add(const QString &code, const QString &name, const QString &pwd, int state, const QString &question)
    {
        OperatorStore::NewOperator op{code, name, pwd, question, QStringLiteral("0101"), {}, state};
        OperatorStore::addOperator(con(), op);
    }
    // Chooses the operator by code as the name lookup does, types the password, clicks.
    bool login(TfrmLogin &f, const QString &code, const QString &password)
    {
        f.edtCode->setText(code);
        QMetaObject::invokeMethod(f.edtCode, "editingFinished");
        f.edtPassWord->clear();
        QTest::keyClicks(f.edtPassWord, password);
        QTest::mouseClick(f.btnLogin, Qt::LeftButton);
        return f.CanLogin();
    }
};

TEST_F(Login, PasswordCases)
{
    struct Case {
        const char *code;
        QString password;
        bool ok;
        QString message;
    } cases[] = {
        {"u1", QStringLiteral("secret"), true, {}},
        {"u1", QStringLiteral("  secret "), true, {}},   // compared without outer blanks
        {"u1", QStringLiteral("Secret"), false, WrongPassword},
        {"u1", QString(), false, WrongPassword},           // empty where one is set
        {"u3", QString(), true, {}},                       // empty where none is set
        {"admin", QString(), true, {}},
        {"u2", QStringLiteral("secret"), false, WrongPassword},   // inactive
        {"nobody", QStringLiteral("x"), false, QStringLiteral("此用户编码不存在。")},
    };
    for (const Case &c : cases) {
        G.LoginUserCode.clear();
        OperatorStore::forgetSignInPassword();
        dialogs->clear();
        TfrmLogin f;
        f.show();
        if (QString::fromLatin1(c.code) == QLatin1String("nobody")) {
            // The code field is hidden; an unknown code keeps the name of the last lookup.
            f.edtCode->setText(QStringLiteral("nobody"));
            QTest::keyClicks(f.edtPassWord, c.password);
            QTest::mouseClick(f.btnLogin, Qt::LeftButton);
        } else {
            login(f, QString::fromLatin1(c.code), c.password);
        }
        EXPECT_EQ(f.CanLogin(), c.ok) << c.code << " [" << c.password.toStdString() << "]";
        if (c.ok) {
            EXPECT_EQ(G.LoginUserCode, QString::fromLatin1(c.code));
            EXPECT_TRUE(dialogs->prompts.empty());
            EXPECT_TRUE(f.edtPassWord->text().isEmpty());
            // Kept for the screen lock, which then needs no server.
            EXPECT_EQ(OperatorStore::signInPasswordMatches(c.password), std::optional<bool>(true));
            EXPECT_EQ(OperatorStore::signInPasswordMatches(c.password + QStringLiteral("x")), std::optional<bool>(false));
        } else {
            ASSERT_EQ(dialogs->prompts.size(), 1u) << c.code;
            EXPECT_EQ(dialogs->prompts[0].text, c.message);
            EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::SystemWarning);
            EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("提示"));
            EXPECT_TRUE(G.LoginUserCode.isEmpty());
            EXPECT_FALSE(OperatorStore::signInPasswordMatches(c.password).has_value());
        }
    }
}

// Wrong passwords in a row: the fourth try waits a second first, any later one two; the
// password check still decides, and a right one starts the count again.
TEST_F(Login, WrongPasswordsInARowSlowTheNextTries)
{
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));   // a wait moves it on
    TfrmLogin f;
    f.show();
    for (const auto &[typed, wait, ok] : {std::tuple{"x", 0, false}, {"x", 0, false}, {"x", 0, false},
                                          {"x", 1000, false}, {"x", 2000, false}, {"secret", 2000, true}}) {
        const QDateTime before = Clock::now();
        EXPECT_EQ(login(f, QStringLiteral("u1"), QString::fromLatin1(typed)), ok);
        EXPECT_EQ(before.msecsTo(Clock::now()), wait) << typed;
    }
    const QDateTime before = Clock::now();
    login(f, QStringLiteral("u1"), QStringLiteral("x"));
    EXPECT_EQ(before.msecsTo(Clock::now()), 0);
    Clock::reset();
}

TEST_F(Login, NameListShowsActiveOperatorsAndSuccessIsRemembered)
{
    G.IfLogin = 0;
    TfrmLogin f;
    f.show();
    EXPECT_EQ(f.edtCode->text(), QStringLiteral("admin"));
    EXPECT_EQ(f.cbbName->currentText(), OperatorStore::AdminName);
    EXPECT_GE(f.cbbName->findText(QStringLiteral("张三")), 0);
    EXPECT_LT(f.cbbName->findText(QStringLiteral("李四")), 0);

    // Choosing a name puts its code in the hidden field.
    f.cbbName->setCurrentIndex(f.cbbName->findText(QStringLiteral("张三")));
    EXPECT_EQ(f.edtCode->text(), QStringLiteral("u1"));
    QTest::keyClicks(f.edtPassWord, QStringLiteral("secret"));
    QTest::keyClick(f.edtPassWord, Qt::Key_Return);
    ASSERT_TRUE(f.CanLogin());
    EXPECT_EQ(G.LoginUserName, QStringLiteral("张三"));
    EXPECT_EQ(IniFile(G.settingsPath()).readString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser")),
              QStringLiteral("u1"));

    G.IfLogin = 1;
    G.LastLoginUser = QStringLiteral("u1");
    TfrmLogin again;
    EXPECT_EQ(again.edtCode->text(), QStringLiteral("u1"));
    EXPECT_EQ(again.cbbName->currentText(), QStringLiteral("张三"));
}

// While it runs the settings file is one this process may not read: the file kept to its
// owner, the program folder open, and root acting as an ordinary user.
class UnreadableSettings {
public:
    UnreadableSettings(const QString &dir, const QString &file) : m_dir(dir), m_file(file)
    {
        m_dirPerms = QFile::permissions(dir);
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        m_root = geteuid() == 0 && seteuid(65534) == 0;
    }
    ~UnreadableSettings()
    {
        if (m_root && seteuid(0) != 0)
            ADD_FAILURE() << "could not return to root";
        QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::setPermissions(m_dir, m_dirPerms);
    }

private:
    QString m_dir, m_file;
    QFileDevice::Permissions m_dirPerms;
    bool m_root = false;
};

// Login, the settings dialog and the start tip each write their keys into the settings file;
// one they could not read stays byte for byte as it is.
TEST_F(Login, AnUnreadableSettingsFileStaysAsItIs)
{
    const QByteArray kept = "[SysSet]\nFontSize=11\nLastLoginUser=u3\n";
    writeFile("SysSet.ini", kept);
    G.IfLogin = 0;
    {
        TfrmLogin f;
        TfrmSysSet settings;
        settings.MainPage->setCurrentWidget(settings.tbSysSet);
        TfrmStartTip tip;
        tip.chkNoMore->setChecked(true);
        const UnreadableSettings unreadable(appDir(), path(QStringLiteral("SysSet.ini")));
        dialogs->clear();
        ASSERT_TRUE(login(f, QStringLiteral("u1"), QStringLiteral("secret")));
        // Signed in, and told that the operator could not be remembered.
        ASSERT_EQ(dialogs->texts().size(), 1);
        EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("保存设置失败："))) << dialogs->texts()[0].toStdString();
        dialogs->clear();
        QTest::mouseClick(settings.btnSave, Qt::LeftButton);
        EXPECT_EQ(dialogs->prompts.size(), 1u);
        EXPECT_NE(settings.result(), int(QDialog::Accepted));
        tip.accept();
    }
    EXPECT_EQ(readFile("SysSet.ini"), kept);
}

TEST_F(Login, EmptyFieldsAreRefused)
{
    TfrmLogin f;
    f.edtCode->clear();
    QTest::mouseClick(f.btnLogin, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请键入用户编码。")));
    EXPECT_FALSE(f.CanLogin());
}

class Recovery : public Login {};

TEST_F(Recovery, RightAnswerSetsNewPasswordWrongAnswerChangesNothing)
{
    TfrmGetPassWord f;
    f.show();
    f.edtName->setText(QStringLiteral("张三"));   // QTest types only ASCII
    QTest::keyClick(f.edtName, Qt::Key_Return);   // leaves the field: the question is read
    EXPECT_EQ(f.edtWenTi->text(), QStringLiteral("我的生日是多少"));

    QTest::keyClicks(f.edtDaan, QStringLiteral("9999"));
    QTest::keyClick(f.edtDaan, Qt::Key_Return);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("密码找回失败，请正确填入您的信息。")));
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("secret")));

    // Two different entries store nothing.
    f.edtDaan->setText(QStringLiteral(" 0101 "));
    dialogs->inputs = {QStringLiteral("new1"), QStringLiteral("new2")};
    QTest::mouseClick(f.btnYes, Qt::LeftButton);
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("secret")));

    dialogs->inputs = {QStringLiteral("new1"), QStringLiteral("new1 ")};
    QTest::mouseClick(f.btnYes, Qt::LeftButton);
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("new1")));
    EXPECT_EQ(OperatorStore::checkLogin(con(), QStringLiteral("u1"), QStringLiteral("new1")),
              OperatorStore::LoginCheck::Ok);
}

// The login box takes 20 characters: a longer recovered password would lock the operator out;
// the spaces around one are not stored, so not counted.
TEST_F(Recovery, PasswordLongerThanTheLoginBoxIsRefused)
{
    TfrmGetPassWord f;
    f.show();
    f.edtName->setText(QStringLiteral("张三"));
    QTest::keyClick(f.edtName, Qt::Key_Return);
    f.edtDaan->setText(QStringLiteral("0101"));
    const QString longest(20, QLatin1Char('p'));
    dialogs->inputs = {longest + QLatin1Char('p')};
    QTest::mouseClick(f.btnYes, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("新密码不能超过20个字符，密码未修改。")));
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("secret")));

    // Counted as stored: without the spaces around it.
    dialogs->inputs = {QStringLiteral(" ") + longest + QStringLiteral("  "), longest};
    QTest::mouseClick(f.btnYes, Qt::LeftButton);
    TfrmLogin login;
    login.show();
    EXPECT_TRUE(this->login(login, QStringLiteral("u1"), longest));
}

TEST_F(Recovery, NameWithoutQuestionIsRefused)
{
    TfrmGetPassWord f;
    f.show();
    f.edtName->setText(QStringLiteral("王五"));   // QTest types only ASCII
    QTest::keyClick(f.edtName, Qt::Key_Return);
    EXPECT_TRUE(f.edtWenTi->text().isEmpty());
    f.edtDaan->setText(QStringLiteral("0101"));
    QTest::mouseClick(f.btnYes, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请输入密码提示问题。")));
}

} // namespace
