/*
 * Drives the shell's dialogs through their own widgets: a test fills the boxes, clicks a button
 * and then compares the messages shown, the stored rows, the settings file and the globals in G.
 * Questions, password prompts and file choices are answered from queues in the shared dialogs
 * object, which also records each prompt, so a test clears it before a step whose texts it
 * compares. Tests of stored data mostly run on both engines, while the lock and the settings file
 * use simpler fixtures. Operators and rows have to be in place before the dialog that reads them
 * is built.
 */
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Tdm.h"
#include "shell/DataClearing.h"
#include "core/bill/BillTypes.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmInitSys.h"
#include "shell/TfrmLockSys.h"
#include "core/system/Clock.h"
#include "shell/TfrmModPWD.h"
#include "shell/TfrmModWenTi.h"
#include "shell/TfrmSQL.h"
#include "shell/TfrmSysSet.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "tests/common/Fixtures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <tuple>

namespace {

void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
// Puts the text in as an edit instead of through setText(), which would also reset the modified
// flag and the undo history. Whatever the box held before is gone, so an empty text leaves it
// empty.
void type(QLineEdit *e, const QString &text)
{
    e->clear();
    e->insert(text);
}

// ---------------------------------------------------------------- own password and question

class OwnPassword : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function. Without this test
        // the code would go on to use a connection that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The members are filled by position: code, name, password, recovery question and its
        // answer come first. The tests below rely on the password "old" and the answer "0101".
        OperatorStore::NewOperator op{QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("old"),
                                      QStringLiteral("我的生日是多少"), QStringLiteral("0101"), {}, 1};
        OperatorStore::addOperator(con(), op);
        // The dialogs are built without being told whose password to change, so the signed-in
        // operator in G has to be the one just added.
        G.LoginUserCode = QStringLiteral("u1");
        G.LoginUserName = QStringLiteral("张三");
    }
    // One change through the dialog; the texts of the boxes it showed.
    QStringList change(const QString &oldPwd, const QString &fresh, const QString &repeated)
    {
        // Clearing first makes the returned list hold the messages of this change alone. The
        // dialog is new each time too, so nothing typed in one change can reach the next.
        dialogs->clear();
        TfrmModPWD f;
        type(f.edtOldPWD, oldPwd);
        type(f.edtNewPWD, fresh);
        type(f.edtNewPWD2, repeated);
        click(f.btnSave);
        return dialogs->texts();
    }
};

TEST_P(OwnPassword, TwoChangesInOneRunAndTheRefusals)
{
    const QString done = QStringLiteral("已成功修改当前用户密码，请您记住新密码。");
    EXPECT_EQ(change(QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a")), QStringList{QStringLiteral("旧密码不正确。")});
    EXPECT_EQ(change(QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("b")),
              QStringList{QStringLiteral("两次输入的新密码不一致，请重新输入。")});
    // 21 characters is one over the limit of 20. The box itself must let them in, because a box
    // that cut the text to 20 would never bring up this message.
    EXPECT_EQ(change(QStringLiteral("old"), QString(21, QLatin1Char('x')), QString(21, QLatin1Char('x'))),
              QStringList{QStringLiteral("新密码不能超过20个字符。")});
    // Checked after all three refusals, so a refused change that had stored anything would show
    // here.
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("old")));

    EXPECT_EQ(change(QStringLiteral("old"), QStringLiteral("新密码1"), QStringLiteral("新密码1")), QStringList{done});
    // The second change must give the first one's password as the old one.
    EXPECT_EQ(change(QStringLiteral("old"), QStringLiteral("x"), QStringLiteral("x")), QStringList{QStringLiteral("旧密码不正确。")});
    EXPECT_EQ(change(QStringLiteral("新密码1"), QStringLiteral("second"), QStringLiteral("second")), QStringList{done});
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("second")));
    // Read straight from the table to see the stored form. An argon2id string carries its own
    // salt, so the same password gives different strings, and a check has to go through
    // passwordMatches() instead of comparing text in SQL.
    const QString stored = con().scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = 'u1'")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
}

TEST_P(OwnPassword, RecoveryQuestionChangesOnlyWithAllThreeRight)
{
    // Each of the first three cases has at least one wrong part: a wrong answer, a wrong password,
    // a changed question. The accepted case must stay last, because it empties the stored
    // question, and a pass after it would no longer find the old question in the box.
    struct Case {
        QString password, oldQuestion, oldAnswer;
        bool ok;
    } cases[] = {
        {QStringLiteral("old"), QStringLiteral("我的生日是多少 "), QStringLiteral("0102"), false},
        {QStringLiteral("bad"), QStringLiteral("我的生日是多少"), QStringLiteral("0101"), false},
        {QStringLiteral("old"), QStringLiteral("我的生日"), QStringLiteral("0101"), false},   // question edited
        {QStringLiteral("old"), QStringLiteral("我的生日是多少"), QStringLiteral("0101"), true},
    };
    for (const Case &c : cases) {
        dialogs->clear();
        TfrmModWenTi f;
        f.show();
        EXPECT_EQ(f.cbbOldWenTi->currentText(), QStringLiteral("我的生日是多少"));
        EXPECT_EQ(f.cbbNewWenTi->count(), 10);
        type(f.edtPassword, c.password);
        f.cbbOldWenTi->setEditText(c.oldQuestion);
        type(f.edtOldDaan, c.oldAnswer);
        // The new question and answer are left empty in all four cases. They are allowed to be
        // empty, so a refusal can come only from the three old values.
        f.cbbNewWenTi->setEditText(QString());
        type(f.edtNewDaan, QString());
        click(f.btnYes);
        EXPECT_EQ(dialogs->texts(), QStringList{c.ok ? QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。")
                                                     : QStringLiteral("密码或密码提示问题错误，请重新输入。")})
            << c.oldQuestion.toStdString();
    }
    // An empty new question and answer are stored empty.
    EXPECT_EQ(OperatorStore::recoveryQuestion(con(), QStringLiteral("u1")), QString());
    // A null QString equals an empty one, so this holds whether the column has NULL or an empty
    // text.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT UserDaan FROM ZlUserInfo WHERE UserCode = 'u1'")).toString(), QString());
}

INSTANTIATE_BOTH_ENGINES(OwnPassword);

// ---------------------------------------------------------------- screen lock

class ScreenLock : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The question and the answer are left empty, since the lock uses only the password. The
        // capital S matters: tests below try the same word in lower case.
        OperatorStore::NewOperator op{QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("Secret"), {}, {}, {}, 1};
        OperatorStore::addOperator(con(), op);
        G.LoginUserCode = QStringLiteral("u1");
        OperatorStore::keepSignInPassword(QStringLiteral("Secret"));   // as the login does
        // Waits after wrong passwords move the clock on instead.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The clock set in SetUp is shared by the whole process. Left in place it would give later
        // tests the morning of 15 March 2024 as the present.
        Clock::reset();
        AccountSetTest::TearDown();
    }
};

// Wrong passwords in a row: the fourth try waits a second first, any later one two; the
// password check still decides.
TEST_F(ScreenLock, WrongPasswordsInARowSlowTheNextTries)
{
    TfrmLockSys f;
    f.show();
    // Only the first entry names std::tuple; it fixes the element type, and the plain braces after
    // it are converted to that. The last entry shows that a right password also sits out the 2000
    // ms earned by the five wrong ones before it, and then opens.
    for (const auto &[typed, wait, unlocks] : {std::tuple{"x", 0, false}, {"x", 0, false}, {"x", 0, false},
                                               {"x", 1000, false}, {"x", 2000, false}, {"Secret", 2000, true}}) {
        // The wait is read as the distance the replaced clock has moved during the click, so the
        // test checks seconds of waiting without spending them.
        const QDateTime before = Clock::now();
        type(f.edtPassword, QString::fromLatin1(typed));
        click(f.btnUnlock);
        EXPECT_EQ(before.msecsTo(Clock::now()), wait);
        EXPECT_EQ(f.unlocked(), unlocks);
    }
}

TEST_F(ScreenLock, RefusesWrongPasswordsAndEveryWayOfClosing)
{
    const QString wrong = QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！");
    TfrmLockSys f;
    f.show();
    // Wrong case, a leading blank, a trailing blank and nothing at all: the password is compared
    // exactly as typed, neither trimmed nor folded. All four tries go to the same window, so the
    // fourth also passes through the one second wait, on the replaced clock.
    for (const QString &typed : {QStringLiteral("secret"), QStringLiteral(" Secret"), QStringLiteral("Secret "), QString()}) {
        dialogs->clear();
        type(f.edtPassword, typed);
        click(f.btnUnlock);
        EXPECT_EQ(dialogs->texts(), QStringList{wrong}) << typed.toStdString();
        EXPECT_FALSE(f.unlocked());
    }
    dialogs->clear();
    // A window close and the Escape key are separate ways out, and each has to be refused with its
    // own hint. That is why the list below holds the same text twice.
    EXPECT_FALSE(f.close());
    QTest::keyClick(f.edtPassword, Qt::Key_Escape);
    EXPECT_EQ(dialogs->texts(), QStringList(2, QStringLiteral("请输入正确的密码解锁。")));
    EXPECT_TRUE(f.isVisible());

    // "退出系统" asks first; "否" keeps the lock.
    bool quit = false;
    // The hook stands in for ending the program, which would take the test run with it. It refers
    // to the local quit, so it has to be emptied again before this function returns.
    TfrmLockSys::setQuitHook([&] { quit = true; });
    dialogs->answers = {false};
    click(f.btnExit);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(f.isVisible());

    // The right password still opens after four wrong ones, two refused closings and a declined
    // exit; none of them leaves the lock stuck.
    type(f.edtPassword, QStringLiteral("Secret"));
    click(f.btnUnlock);
    EXPECT_TRUE(f.unlocked());
    EXPECT_FALSE(f.isVisible());
    TfrmLockSys::setQuitHook({});
}

TEST_F(ScreenLock, ExitEndsTheRunWithTheConnectionClosed)
{
    bool quit = false;
    TfrmLockSys::setQuitHook([&] { quit = true; });
    TfrmLockSys f;
    f.show();
    dialogs->answers = {true};
    click(f.btnExit);
    TfrmLockSys::setQuitHook({});
    EXPECT_TRUE(quit);
    // unlocked() is true after a confirmed exit as well, though no password was given. Code that
    // reads it cannot take it as proof that the operator typed the right one.
    EXPECT_TRUE(f.unlocked());
    EXPECT_FALSE(dm->ADOCon.isOpen());
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("退出系统吗？")});
}

// The server away (its sessions cut, new ones refused): the lock checks what the login kept,
// so a wrong password is refused as wrong and the right one opens; the session is made again
// once the server is back. A run signed in without the login asks the server, and says when
// it cannot.
TEST_F(ScreenLock, TheServerAwayTheLockOpensWithTheKeptPassword)
{
    // Cutting sessions and refusing new ones needs a real server, so this test is for PostgreSQL
    // alone, although the fixture is not run once per engine.
    REQUIRE_PG();
    usePostgres();
    // The operator added in SetUp went into the account set used before usePostgres(), so the new
    // one needs its own row.
    OperatorStore::NewOperator op{QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("Secret"), {}, {}, {}, 1};
    OperatorStore::addOperator(con(), op);
    OperatorStore::keepSignInPassword(QStringLiteral("Secret"));
    db::Connection admin;
    // This connection has to be to another database than the account set's, because the query
    // below ends all sessions of that one and would end its own.
    admin.open(TestPg::server());
    const QString others = QStringLiteral("FROM pg_stat_activity WHERE datname = :d");
    const auto reachable = [&](bool on) {
        // New sessions are refused before the old ones are cut. The other way round, a client
        // could connect again in between and the server would not be away. The database name is an
        // identifier and cannot be bound, so it is put into the text.
        admin.exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2").arg(m_pgDatabase, on ? "true" : "false"));
        if (on)
            return;
        admin.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + others, {{":d", m_pgDatabase}});
        // pg_terminate_backend() only sends a signal, so the sessions may live on for a moment.
        // This looks up to 500 times with 10 ms between, about five seconds in all, and goes on
        // even if some are left.
        for (int i = 0; i < 500 && admin.scalar(QStringLiteral("SELECT COUNT(*) ") + others, {{":d", m_pgDatabase}}).toInt() > 0; ++i)
            QThread::msleep(10);
    };
    {
        TfrmLockSys f;
        f.show();
        reachable(false);
        // Sent while the server is away: the answer has to be the ordinary wrong password message
        // and not one about the connection, which shows the check was made against the kept
        // password.
        type(f.edtPassword, QStringLiteral("secret"));
        click(f.btnUnlock);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！")});
        EXPECT_FALSE(f.unlocked());
        dialogs->clear();
        type(f.edtPassword, QStringLiteral("Secret"));
        click(f.btnUnlock);
        EXPECT_TRUE(f.unlocked());
        // Opening without a single prompt means the lost connection is not reported when the kept
        // password is enough.
        EXPECT_TRUE(dialogs->prompts.empty()) << dialogs->texts().join('|').toStdString();
    }
    reachable(true);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo WHERE UserCode = 'u1'")).toInt(), 1);

    // Nothing kept: the server decides, and its absence is no wrong try.
    OperatorStore::forgetSignInPassword();
    TfrmLockSys f;
    f.show();
    reachable(false);
    dialogs->clear();
    type(f.edtPassword, QStringLiteral("Secret"));
    click(f.btnUnlock);
    // The list must not be empty, because last() on an empty list is not allowed. Only the start
    // of the last text is compared, as what follows the colon differs with the error.
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("无法验证密码，暂不能解锁："))) << dialogs->texts().last().toStdString();
    EXPECT_FALSE(f.unlocked());
    reachable(true);
    // Nothing is typed again: the password is still in the box from the try that could not be
    // checked, and the same click opens once the server answers.
    click(f.btnUnlock);
    EXPECT_TRUE(f.unlocked());
}

// ---------------------------------------------------------------- settings

class SysSetDialog : public BothEngines {};

TEST_P(SysSetDialog, CompanyTabInsertsTheFirstRowAndFeedsTheGlobals)
{
    // With no row to update, the save has to insert one. An UPDATE alone would change nothing here
    // and still report no error.
    con().exec(QStringLiteral("DELETE FROM ZlCompany"));
    {
        TfrmSysSet f;
        // Three blanks count as no name, so the name is trimmed before it is tested. The dialog
        // stays open after the refusal, with result() still 0, and the same window is then used
        // for the valid save.
        type(f.edtName, QStringLiteral("   "));
        click(f.btnSave);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。")});
        EXPECT_EQ(f.result(), 0);
        EXPECT_EQ(f.edtName->maxLength(), 100);
        // The blanks around the name are meant to be lost: both the table and G are compared with
        // the trimmed name below.
        type(f.edtName, QStringLiteral(" 某某公司 "));
        type(f.edtPhone, QStringLiteral("123"));
        dialogs->clear();
        click(f.btnSave);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("参数已更改成功！")});
    }
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlCompany")).toInt(), 1);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT CompanyName FROM ZlCompany")).toString(), QStringLiteral("某某公司"));
    EXPECT_EQ(G.CompanyName, QStringLiteral("某某公司"));
    EXPECT_EQ(G.CompanyPhone, QStringLiteral("123"));
    TfrmSysSet again;
    EXPECT_EQ(again.edtName->text(), QStringLiteral("某某公司"));
}

TEST_P(SysSetDialog, FailedCompanySaveIsToldAndClosesTheDialog)
{
    TfrmSysSet f;
    // The table is dropped only after the dialog has been built, so loading the tab works and it
    // is the save that fails.
    con().exec(QStringLiteral("DROP TABLE ZlCompany"));
    type(f.edtName, QStringLiteral("新公司"));
    click(f.btnSave);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("保存失败，错误信息：")));
    // The dialog closes as Accepted even though nothing was saved. A caller therefore cannot read
    // Accepted as saved; the message and the unchanged name in G are what tell the two apart.
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_NE(G.CompanyName, QStringLiteral("新公司"));
}

// Of several company rows the first, which the program reads, is the one edited.
TEST_P(SysSetDialog, CompanyTabEditsTheFirstRowOnly)
{
    con().exec(QStringLiteral("DELETE FROM ZlCompany"));
    con().exec(QStringLiteral("INSERT INTO ZlCompany (CompanyName) VALUES ('甲')"));
    con().exec(QStringLiteral("INSERT INTO ZlCompany (CompanyName) VALUES ('乙')"));
    {
        TfrmSysSet f;
        EXPECT_EQ(f.edtName->text(), QStringLiteral("甲"));
        type(f.edtName, QStringLiteral("丙"));
        click(f.btnSave);
    }
    // Exactly one row has the new name and the second row still has its own, so the first was
    // changed in place and no third row was added under the new name.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlCompany WHERE CompanyName = '丙'")).toInt(), 1);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlCompany WHERE CompanyName = '乙'")).toInt(), 1);
}

// Another workstation changes the company data while the tab is open: a save writes only the
// boxes changed here, and a box changed on both sides is refused and shown as it now stands.
TEST_P(SysSetDialog, CompanySaveWritesOnlyWhatWasChangedHere)
{
    con().exec(QStringLiteral("DELETE FROM ZlCompany"));
    con().exec(QStringLiteral("INSERT INTO ZlCompany (CompanyName, CompanyPhone) VALUES ('甲', '111')"));
    // A second connection with the same parameters plays the other workstation. What it writes
    // goes past the open dialog, whose boxes keep the values they were loaded with.
    db::Connection other;
    other.open(con().params());
    auto stored = [&](const char *column) {
        return con().scalar(QStringLiteral("SELECT %1 FROM ZlCompany").arg(QLatin1String(column))).toString().trimmed();
    };
    TfrmSysSet f;
    // The dialog loaded 111, and the table now says 222. Only the name is edited, so the save must
    // leave 222 alone; G gets 222 as well, which shows the globals are not filled from the old
    // text in the box.
    other.exec(QStringLiteral("UPDATE ZlCompany SET CompanyPhone = '222'"));
    type(f.edtName, QStringLiteral("乙"));
    click(f.btnSave);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("参数已更改成功！")});
    EXPECT_EQ(stored("CompanyName"), QStringLiteral("乙"));
    EXPECT_EQ(stored("CompanyPhone"), QStringLiteral("222"));
    EXPECT_EQ(G.CompanyPhone, QStringLiteral("222"));

    // Three values meet in the name: loaded as 乙, since stored as 丙, typed as 丁. The stored one no
    // longer matches the loaded one, so the save is refused, the dialog stays open and the box
    // shows 丙. That becomes the new starting point, which is why the second save of 丁 goes
    // through.
    TfrmSysSet g;
    other.exec(QStringLiteral("UPDATE ZlCompany SET CompanyName = '丙'"));
    type(g.edtName, QStringLiteral("丁"));
    dialogs->clear();
    click(g.btnSave);
    EXPECT_EQ(dialogs->texts(), QStringList{TfrmBaseBaseInfoInput::changedShownText()});
    EXPECT_EQ(g.result(), 0);
    EXPECT_EQ(stored("CompanyName"), QStringLiteral("丙"));
    EXPECT_EQ(g.edtName->text(), QStringLiteral("丙"));
    // Seen, and saved again.
    type(g.edtName, QStringLiteral("丁"));
    dialogs->clear();
    click(g.btnSave);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("参数已更改成功！")});
    EXPECT_EQ(stored("CompanyName"), QStringLiteral("丁"));
}

INSTANTIATE_BOTH_ENGINES(SysSetDialog);

// The number format and system tabs are kept in the settings file, so an application folder is
// enough and no account set is opened.
class SysSetFile : public AppDirTest {};

TEST_F(SysSetFile, DecimalsAreStoredAsMasksAndShownAgain)
{
    {
        TfrmSysSet f;
        // The tab has to be shown before its boxes are set, because changing tabs loads the values
        // again and a save writes only the tab in front.
        f.MainPage->setCurrentWidget(f.tbFloat);
        f.cbbPrice->setCurrentIndex(3);
        f.cbbCnt->setCurrentIndex(0);
        f.cbbMoney->setCurrentIndex(4);
        click(f.btnSave);
    }
    const IniFile ini(G.settingsPath());
    EXPECT_EQ(ini.readString(QStringLiteral("FloatSet"), QStringLiteral("PriceSet")), QStringLiteral("0.000"));
    // The index chosen is the number of decimals, and the mask has that many zeros after the
    // point: 3 gives 0.000 and 4 gives 0.0000. With 0 the point stays, so the stored text is "0."
    // and has to be read back as 0.
    EXPECT_EQ(ini.readString(QStringLiteral("FloatSet"), QStringLiteral("CountSet")), QStringLiteral("0."));
    EXPECT_EQ(ini.readString(QStringLiteral("FloatSet"), QStringLiteral("MoneySet")), QStringLiteral("0.0000"));
    EXPECT_EQ(G.MoneySet, QStringLiteral("0.0000"));
    TfrmSysSet f;
    f.MainPage->setCurrentWidget(f.tbFloat);
    EXPECT_EQ(f.cbbPrice->currentText(), QStringLiteral("3"));
    EXPECT_EQ(f.cbbCnt->currentText(), QStringLiteral("0"));
    EXPECT_EQ(f.cbbMoney->currentText(), QStringLiteral("4"));
}

TEST_F(SysSetFile, SwitchingTabsLosesWhatWasNotSavedAndSavesOnlyTheShownTab)
{
    TfrmSysSet f;
    f.MainPage->setCurrentWidget(f.tbSysSet);
    EXPECT_TRUE(f.btnSpAutoCode->isChecked());   // ticked when the key is missing
    EXPECT_TRUE(f.btnTip->isChecked());
    f.btnShowZero->setChecked(true);
    f.MainPage->setCurrentWidget(f.tbFloat);
    click(f.btnSave);
    const IniFile ini(G.settingsPath());
    // The tick set on the system tab was given up when the tab changed, and the save wrote the
    // number formats only. The missing key proves both, where a read with a default could not
    // tell.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("SysSet"), QStringLiteral("ShowZero")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("FloatSet"), QStringLiteral("PriceSet")));
}

// At the dialog's fixed size every box and option of the system tab gets its own room.
TEST_F(SysSetFile, SystemTabLaysEachBoxAndOptionOutWithoutOverlap)
{
    TfrmSysSet f;
    f.show();
    f.MainPage->setCurrentWidget(f.tbSysSet);
    // Showing the window and changing the tab queue layout work that can queue more in turn, so
    // events are run several times before any size is measured.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(f.size(), QSize(505, 520));
    std::vector<std::pair<QWidget *, QRect>> boxes;
    for (QAbstractButton *b : f.tbSysSet->findChildren<QAbstractButton *>()) {
        // The search also returns other kinds of button, which are not part of the count below.
        // Boxes that are hidden even with the dialog shown are passed over as well, as they take
        // no room.
        if (!qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b))
            continue;
        if (!b->isVisibleTo(&f))
            continue;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
        // Positions are taken relative to the tab, not to each box's own parent. Boxes in
        // different groups would otherwise have coordinates that cannot be compared.
        boxes.emplace_back(b, QRect(b->mapTo(f.tbSysSet, QPoint(0, 0)), b->size()));
    }
    // An exact count keeps the loops from passing on an empty or shortened list. An option added
    // to the tab or taken from it has to be counted here.
    ASSERT_EQ(boxes.size(), 15u + 8u);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                << boxes[i].first->objectName().toStdString() << " / " << boxes[j].first->objectName().toStdString();
}

TEST_F(SysSetFile, SystemTabWritesItsKeysInOrderWithTheOddValues)
{
    // Only SXPrice is in the file, with a value no button stands for, so the tab opens with
    // nothing chosen in that group. The other settings come from their defaults. Saving with no
    // button chosen writes 1, not the old 7.
    writeFile(QStringLiteral("SysSet.ini"), "[SysSet]\r\nSXPrice=7\r\n");
    TfrmSysSet f;
    f.MainPage->setCurrentWidget(f.tbSysSet);
    EXPECT_EQ(f.GroupBox1->checkedId(), -1);   // no button for 7
    EXPECT_EQ(f.GroupBox2->checkedId(), 1);
    EXPECT_FALSE(f.edtAutoDir->isEnabled());
    f.btnAutoBackup->setChecked(true);
    EXPECT_TRUE(f.edtAutoDir->isEnabled());
    // A font size that is not a number is saved as 8, while 30, typed into the second dialog
    // below, is kept.
    f.cbbFontSize->setEditText(QStringLiteral("abc"));
    f.btnTip->setChecked(false);
    // The tick and the key run opposite ways: clearing the tick writes SysTip=1. G starts at 0
    // here so that the check after the save can tell the stored value from the one in use.
    G.SysTip = 0;
    click(f.btnSave);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("参数已更改成功！")});
    const IniFile ini(G.settingsPath());
    const QString s = QStringLiteral("SysSet");
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("SXPrice"), 0), 1);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("FontSize"), 0), 8);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("SysTip"), 0), 1);
    EXPECT_EQ(ini.readInteger(s, QStringLiteral("AutoBackup"), 0), 1);
    EXPECT_EQ(ini.readString(s, QStringLiteral("AutoDir")), G.AppDir + QStringLiteral("Backup"));
    EXPECT_EQ(G.SysTip, 0);   // the reminder panel changes only at the next start
    EXPECT_EQ(G.SXPrice, 1);
    // This compares the names and their order at once. A key that is added, dropped or written at
    // another place changes the list and has to be changed here too.
    EXPECT_EQ(ini.keys(s),
              (QStringList{"SXPrice", "OutIfTip", "IfZeroStock", "NoOutStock", "StartWarning", "IfLogin", "AutoBackup",
                           "AutoDir", "ShowZero", "FontSize", "ShowBlue", "ShowGreen", "AutoSpCode", "AutoEmpCode",
                           "AutoCusCode", "SavedPopPrint", "SaveAndSh", "SameRec", "IME", "SysTip", "JHPrice"}));

    TfrmSysSet again;
    again.MainPage->setCurrentWidget(again.tbSysSet);
    again.cbbFontSize->setEditText(QStringLiteral("30"));
    click(again.btnSave);
    EXPECT_EQ(IniFile(G.settingsPath()).readInteger(s, QStringLiteral("FontSize"), 0), 30);
    EXPECT_EQ(G.FontSize, 30);
}

TEST_F(SysSetFile, AnUnwritableFileKeepsTheDialogAndTheGlobals)
{
    // Opening a directory for writing fails on either platform and for any user, which removing
    // write permission would not ensure.
    QDir().mkpath(G.settingsPath());   // a folder where the file should be
    TfrmSysSet f;
    f.MainPage->setCurrentWidget(f.tbFloat);
    f.cbbMoney->setCurrentIndex(3);
    click(f.btnSave);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(f.result(), 0);
    // Index 3 would have given 0.000. The old 0.00 shows that G is changed only after the file has
    // been written.
    EXPECT_EQ(G.MoneySet, QStringLiteral("0.00"));
}

// ---------------------------------------------------------------- data clearing

class Clearing : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        G.LoginUserCode = QStringLiteral("admin");
    }
    int count(const QString &table) { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    void addBill(const QString &table, const QString &code)
    {
        // A table name cannot be a bound value, so it goes into the text. In the second statement
        // the underscore ends the marker: %1_2 is the table's name followed by _2, the table that
        // holds the bill's lines.
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode) VALUES (:c)").arg(table), {{":c", code}});
        con().exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH) VALUES (:c, 1)").arg(table), {{":c", code}});
    }
    // Ticks the tables and runs a clearing, the password given as typed.
    void run(TfrmInitSys &f, const QStringList &tables)
    {
        // Ticks are only added, never taken away, so a second run on the same window also clears
        // what was ticked for the first unless the test unticks it. The queued answer is for the
        // question and the input for the password prompt.
        for (const QString &t : tables)
            f.setTicked(f.rowOf(t), true);
        dialogs->answers = {true};
        dialogs->inputs = {QString()};
        click(f.btnYes);
    }
};

TEST_P(Clearing, ABillTableGoesWithItsLinesAndNothingElse)
{
    addBill(QStringLiteral("SXCH"), QStringLiteral("XS1"));
    addBill(QStringLiteral("SXTH"), QStringLiteral("XT1"));
    TfrmInitSys f;
    // Every registered bill type's table is offered, once.
    for (const BillDef &d : BillTypes::all()) {
        // Adding up the comparisons counts the rows that carry this table name, so a missing table
        // (0) and one listed twice (2) both fail.
        int rows = 0;
        for (int i = 0; i < f.lstView->topLevelItemCount(); ++i)
            rows += f.lstView->topLevelItem(i)->text(0) == d.table;
        EXPECT_EQ(rows, 1) << d.table.toStdString();
    }
    EXPECT_EQ(f.lstView->topLevelItem(f.rowOf(QStringLiteral("SXSK")))->text(1), QStringLiteral("清空销售收款表"));
    run(f, {QStringLiteral("SXCH")});
    // A clearing that succeeds says so only in the status column. Any further message box, whether
    // error or notice, fails here.
    for (const Dialogs::Prompt &p : dialogs->prompts)   // the question and the password only
        EXPECT_TRUE(p.kind == Dialogs::Kind::Question || p.text.contains(QStringLiteral("密码"))) << p.text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SXCH")), 0);
    EXPECT_EQ(count(QStringLiteral("SXCH_2")), 0);
    EXPECT_EQ(count(QStringLiteral("SXTH")), 1);
    EXPECT_EQ(count(QStringLiteral("SXTH_2")), 1);
    for (int i = 0; i < f.lstView->topLevelItemCount(); ++i)
        EXPECT_EQ(f.status(i), i == f.rowOf(QStringLiteral("SXCH")) ? QStringLiteral("已清除") : QString()) << i;

    // The next run starts with empty statuses, also for rows no longer ticked.
    f.setTicked(f.rowOf(QStringLiteral("SXCH")), false);
    run(f, {QStringLiteral("SXTH")});
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SXCH"))), QString());
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SXTH"))), QStringLiteral("已清除"));
}

TEST_P(Clearing, StockAloneEmptiesOnlyTheStockTable)
{
    addBill(QStringLiteral("SXCH"), QStringLiteral("XS1"));
    TfrmInitSys f;
    run(f, {QStringLiteral("StockInfo")});
    const int row = f.rowOf(QStringLiteral("StockInfo"));
    // The stock table may not be part of the schema yet, and the dialog offers it either way. Both
    // outcomes are checked, so the test holds before and after the table is added.
    if (DataClearing::declared(QStringLiteral("StockInfo"))) {
        EXPECT_EQ(count(QStringLiteral("StockInfo")), 0);
        EXPECT_EQ(f.status(row), QStringLiteral("已清除"));
    } else {
        // Not built yet in this account set: said so, never passed over in silence.
        EXPECT_EQ(f.status(row), QStringLiteral("表未建立"));
        EXPECT_TRUE(dialogs->texts().last().contains(QStringLiteral("StockInfo")));
    }
    EXPECT_EQ(count(QStringLiteral("SXCH")), 1);
}

TEST_P(Clearing, AFailureRollsBackEveryTable)
{
    addBill(QStringLiteral("SXCH"), QStringLiteral("XS1"));
    addBill(QStringLiteral("SXTH"), QStringLiteral("XT1"));
    // SXTH is the one that refuses; SXCH and SPZZ are there to show that tables without any fault
    // of their own also keep their rows.
    addBill(QStringLiteral("SPZZ"), QStringLiteral("ZZ1"));
    // The database refuses to empty SXTH.
    if (con().isSQLite()) {
        // ABORT undoes only the statement that hit the trigger and leaves the transaction open, so
        // rows already deleted from other tables come back only if the clearing itself rolls back.
        // The trigger runs per row and needs the bill added above.
        con().exec(QStringLiteral("CREATE TRIGGER KeepSXTH BEFORE DELETE ON SXTH BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    } else {
        con().exec(QStringLiteral("CREATE FUNCTION KeepSXTH() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$"));
        // The trigger fires on DELETE alone. A clearing done with TRUNCATE would pass it by, and
        // the refusal this test needs would not happen.
        con().exec(QStringLiteral("CREATE TRIGGER KeepSXTH BEFORE DELETE ON SXTH FOR EACH STATEMENT EXECUTE FUNCTION KeepSXTH()"));
    }
    TfrmInitSys f;
    run(f, {QStringLiteral("SXCH"), QStringLiteral("SXTH"), QStringLiteral("SPZZ")});
    EXPECT_EQ(count(QStringLiteral("SXCH")), 1);
    EXPECT_EQ(count(QStringLiteral("SXCH_2")), 1);
    EXPECT_EQ(count(QStringLiteral("SXTH_2")), 1);
    EXPECT_EQ(count(QStringLiteral("SPZZ")), 1);
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SXTH"))), QStringLiteral("已失败"));
    // Its rows are back, so SXCH must not be shown as cleared. Only the table that caused the
    // failure gets a status.
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SXCH"))), QString());
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("清除失败，数据未作任何改动：SXTH")));
}

// A listed table an older book never made is said to be missing; the others are emptied, and
// the window paints each row as it comes to it.
TEST_P(Clearing, ATableTheBookLacksIsSaidToBeMissingAndTheRestIsCleared)
{
    addBill(QStringLiteral("SXCH"), QStringLiteral("XS1"));
    addBill(QStringLiteral("SPZZ"), QStringLiteral("ZZ1"));
    // The lines go before their bills, an order that also works where the lines refer to the bill
    // table.
    con().exec(QStringLiteral("DROP TABLE SXTH_2"));
    con().exec(QStringLiteral("DROP TABLE SXTH"));
    TfrmInitSys f;
    f.show();
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds one for each paint event. Returning false lets the event go on to the list, so
            // it still draws itself while being counted.
            n += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    // The paints caused by show() are worked off before the filter is installed, so they are not
    // counted. The filter sits on the viewport because an item view gets its paint events there
    // and not on the view itself.
    QApplication::processEvents();
    f.lstView->viewport()->installEventFilter(&paints);
    run(f, {QStringLiteral("SXCH"), QStringLiteral("SXTH"), QStringLiteral("SPZZ")});
    EXPECT_EQ(count(QStringLiteral("SXCH")), 0);
    EXPECT_EQ(count(QStringLiteral("SXCH_2")), 0);
    EXPECT_EQ(count(QStringLiteral("SPZZ")), 0);
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SXTH"))), QStringLiteral("表未建立"));
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SXCH"))), QStringLiteral("已清除"));
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("SPZZ"))), QStringLiteral("已清除"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("以下数据表在本账套中尚未建立，未清除：SXTH"));
    EXPECT_GE(paints.n, 3);   // as the run starts and before each table, all before the statuses
}

TEST_P(Clearing, EverythingTickedLeavesOperatorsCompanyAndLookupsAlone)
{
    OperatorStore::NewOperator op{QStringLiteral("u1"), QStringLiteral("张三"), {}, {}, {}, {}, 1};
    OperatorStore::addOperator(con(), op);
    con().exec(QStringLiteral("INSERT INTO ZlCompany (CompanyName) VALUES ('某某公司')"));
    QMap<QString, int> before;
    for (const QString &t : {QStringLiteral("ZlUserInfo"), QStringLiteral("ZlUserModule"), QStringLiteral("ZlCompany"),
                             QStringLiteral("ZlInOutType"), QStringLiteral("ZlMoneyType"), QStringLiteral("ZlDW")})
        if (DataClearing::declared(t))
            before[t] = count(t);
    // Comparing 0 with 0 would prove nothing, so at least one of the protected tables must hold
    // rows before the clearing. value() also gives 0 for a table that was left out above.
    ASSERT_GT(before.value(QStringLiteral("ZlUserModule")), 0);
    TfrmInitSys f;
    f.RadioButton1->click();
    dialogs->answers = {true};
    dialogs->inputs = {QString()};
    click(f.btnYes);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(count(it.key()), it.value()) << it.key().toStdString();
    // Nothing was ticked by hand, so a cleared BOM shows that the radio button ticked the list and
    // that the clearing did run. Without it the unchanged counts could come from a run that did
    // nothing.
    EXPECT_EQ(f.status(f.rowOf(QStringLiteral("BOM"))), QStringLiteral("已清除"));
}

TEST_P(Clearing, RefusalsChangeNothing)
{
    addBill(QStringLiteral("SXCH"), QStringLiteral("XS1"));
    TfrmInitSys f;
    // Three refusals in the order the dialog meets them: nothing ticked, the question declined,
    // the password wrong. The ticked row stays ticked from the second to the third, and the single
    // count at the end covers them all.
    dialogs->answers = {true};
    click(f.btnYes);
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("至少要选中列表中的一个项目。"));
    f.setTicked(f.rowOf(QStringLiteral("SXCH")), true);
    dialogs->answers = {false};
    click(f.btnYes);
    dialogs->answers = {true};
    dialogs->inputs = {QStringLiteral("wrong")};
    click(f.btnYes);
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("密码错误，不能清除数据。"));
    EXPECT_EQ(count(QStringLiteral("SXCH")), 1);
}

INSTANTIATE_BOTH_ENGINES(Clearing);

// ---------------------------------------------------------------- SQL tool

class SqlTool : public BothEngines {
protected:
    int count() { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH")).toInt(); }
};

TEST_P(SqlTool, AScriptStopsAtItsBadLineAndKeepsWhatRan)
{
    TfrmSQL f;
    f.mmSQL->setPlainText(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES ('A1')\n\n"
                                         "INSERT INTO NoSuchTable (x) VALUES (1)\n"
                                         "INSERT INTO SXCH (BillCode) VALUES ('A3')\n"));
    click(f.BitBtn1);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("更新失败：第3行")));
    EXPECT_TRUE(dialogs->prompts[0].text.contains(QStringLiteral("1条命令")));

    dialogs->clear();
    f.mmSQL->setPlainText(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES ('B1')\nDELETE FROM SXCH WHERE BillCode = 'A1'"));
    click(f.BitBtn1);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("更新成功。")});
    // The script added B1 and deleted A1, so a single row is left and the query without a WHERE
    // has only one possible answer.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BillCode FROM SXCH")).toString(), QStringLiteral("B1"));
}

TEST_P(SqlTool, QueryModeShowsRowsAndCannotWrite)
{
    con().exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES ('A1')"));
    TfrmSQL f;
    f.RadioButton1->setChecked(true);
    // In query mode the whole text is one statement, so it may run over several lines. Taken line
    // by line, as in the other mode, "SELECT BillCode" alone would fail.
    f.mmSQL->setPlainText(QStringLiteral("SELECT BillCode\nFROM SXCH"));
    click(f.BitBtn1);
    EXPECT_TRUE(dialogs->prompts.empty());
    // The row has to be there before item(0, 0) is used, since an empty grid gives a null pointer.
    ASSERT_EQ(f.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(f.DBGridEh1->item(0, 0)->text(), QStringLiteral("A1"));

    f.mmSQL->setPlainText(QStringLiteral("DELETE FROM SXCH"));
    click(f.BitBtn1);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("查询失败：")));
    EXPECT_EQ(count(), 1);
    // The connection writes again afterwards.
    con().exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES ('A2')"));
    EXPECT_EQ(count(), 2);
}

INSTANTIATE_BOTH_ENGINES(SqlTool);

TEST_F(AccountSetTest, SqlToolLoadsGbkAndUtf8Files)
{
    TfrmSQL f;
    // These bytes are not valid UTF-8, because the second cannot follow the first there. That lets
    // a loader tell the two encodings apart without any mark in the file.
    writeFile(QStringLiteral("a.sql"), QByteArray("SELECT '\xd6\xd0\xce\xc4'"));   // "中文" in GBK
    writeFile(QStringLiteral("b.sql"), QStringLiteral("SELECT '中文'").toUtf8());
    for (const char *file : {"a.sql", "b.sql"}) {
        dialogs->files = {path(QString::fromLatin1(file))};
        click(f.BitBtn2);
        EXPECT_EQ(f.mmSQL->toPlainText(), QStringLiteral("SELECT '中文'")) << file;
    }
}

// ---------------------------------------------------------------- about

TEST(About, ShowsTheVersionOfTheProgram)
{
    TfrmAbout f;
    // The expected text is built from the version macro, so a new version needs no change here.
    EXPECT_EQ(f.Label4->text(), QStringLiteral("v") + QStringLiteral(VARNEL_VERSION));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Varnel"));
    EXPECT_EQ(f.size(), QSize(511, 306));
}

} // namespace
