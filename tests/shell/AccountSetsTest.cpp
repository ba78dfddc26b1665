/*
 * Drives the account set dialogs and the start-up by clicking their buttons, then compares three
 * things that must agree: the prompts shown, the rows of MultiDBTable and the .MDB files in the
 * data folder. The fixture copies the shipped files into the program folder and keeps its own
 * connection to the list, which the dialogs and AccountSets also work on. Prompts are recorded in
 * dialogs, and answers and typed texts have to be queued there before the click that asks for
 * them. One test kills a child process halfway through a change to see how the chooser settles
 * what is left.
 */
#include "core/system/Crypto.h"
#include "shell/AccountSetFactory.h"
#include "shell/AccountSets.h"
#include "shell/Startup.h"
#include "shell/TfrmAddDB.h"
#include "shell/TfrmSelectDB.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A program folder with the files an installation ships, in single-user mode with several sets.
class LocalAccountSets : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        // The new-set template, the list of sets and the default set; the list has to be in place
        // before it is opened below.
        for (const QString &f : {AccountSetFactory::TemplateFile, AccountSetFactory::ListFile,
                                 AccountSetFactory::DefaultSetName + QStringLiteral(".MDB")}) {
            ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("data/") + f, dataFile(f))) << f.toStdString();
            // QFile::copy carries the permissions over, so a read-only source would give files
            // that the tests could not change.
            QFile::setPermissions(dataFile(f), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        writeFile("SysSet.ini", "[SysSet]\nMultiDB=929\nDBType=326\n");
        AccountSets::openLocalList(list, G.dataDir());
    }
    void TearDown() override
    {
        // The list is closed while its folder still exists, before the base fixture cleans up.
        list.close();
        AppDirTest::TearDown();
    }
    QString dataFile(const QString &name) const { return G.dataDir() + name; }
    QString setFile(const QString &name) const { return dataFile(name + QStringLiteral(".MDB")); }
    // Returns an empty string for a set that is not listed as well as for one stored with no
    // password; use listed() to tell them apart.
    QString storedPassword(const QString &name)
    {
        return list.scalar(QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName = :n"), {{":n", name}}).toString();
    }
    int listed(const QString &name)
    {
        return list.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable WHERE DBName = :n"), {{":n", name}}).toInt();
    }
    // Ends a run that Startup::start began, and puts the screens back.
    static void endRun(const Startup::Screens &saved)
    {
        // Start-up makes the main window itself and the test holds no pointer to it, so it is
        // found by its object name. It goes before the data module.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain"))
                delete w;
        delete dm;
        // dm is global; left pointing at the deleted module it would mislead the next test.
        dm = nullptr;
        Startup::screens() = saved;
    }
    // Looks the name up in the first column and returns -1 when it is not shown. A row number is
    // good only until the grid is filled again.
    static int rowOf(TfrmSelectDB &f, const QString &name)
    {
        for (int r = 0; r < f.gdDB->rowCount(); ++r)
            if (f.gdDB->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    // Through the dialog, as the user does it.
    void addSet(const QString &name, const QString &password, const QString &note = {})
    {
        // The dialog is not run modally: the fields are filled directly and the click on OK does
        // the work before it returns. An empty password leaves the choice to the configured
        // default. The outcome shows in the recorded prompts.
        AccountSets sets(list, G.dataDir());
        TfrmAddDB d(sets, AccountSetInstall::defaultPassword(G.settingsPath()));
        d.edtName->setText(name);   // QTest types ASCII only
        d.edtPwd->setText(password);
        d.mmNote->setPlainText(note);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    }

    // Runs `work` on a list connection of its own in a child process that dies at `step`;
    // true when it died there.
    bool killedAt(const char *step, const std::function<void(AccountSets &)> &work)
    {
        // A forked child can be killed for real at the chosen step, with no destructor or handler
        // tidying up, while the test process lives on to look at what is left.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Set in the child alone, so the parent never stops at the step.
            qputenv("VARNEL_KILL_AT", step);
            db::Connection c;
            AccountSets::openLocalList(c, G.dataDir());
            AccountSets sets(c, G.dataDir());
            work(sets);
            // Reached only when the step did not kill the child. Leaving this way keeps the child
            // from running the parent's remaining tests and clean-up; killedAt then returns false.
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Asks for SIGKILL in particular, so that a crash with another signal is not taken for the
        // planned death.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Connection to the list of sets, opened by SetUp and shared with the dialogs that addSet
    // makes.
    db::Connection list;
};

TEST_F(LocalAccountSets, WhatAKilledCreationOrDeletionLeftIsSettledByTheChooser)
{
    // The third case needs an existing set to delete. Its success prompt is cleared so that it
    // does not mix with later ones.
    addSet(QStringLiteral("删"), QStringLiteral("pw"));
    dialogs->clear();
    // What counts is whether the list row was there: a creation killed after the copy but before
    // the listing is undone, one killed after the listing stands, and a deletion killed after its
    // file was moved is put back.
    const struct {
        const char *step;
        bool create;
        QString name;
        bool kept;   // listed with its file afterwards, else neither
    } cases[] = {
        {"create-local:copied", true, QStringLiteral("新甲"), false},
        {"create-local:listed", true, QStringLiteral("新乙"), true},
        {"delete-local:moved", false, QStringLiteral("删"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(killedAt(c.step, [&](AccountSets &sets) {
            if (c.create)
                sets.create(c.name, QStringLiteral("pw"), QString(), AccountSetInstall::ShippedDefaultPassword);
            else
                sets.remove(c.name, QStringLiteral("pw"));
        }));
        // Constructing the chooser is what settles the leftovers; nothing is clicked before the
        // checks.
        TfrmSelectDB f;
        ASSERT_TRUE(f.opened()) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(rowOf(f, c.name) >= 0, c.kept);
        EXPECT_EQ(listed(c.name), c.kept ? 1 : 0);
        EXPECT_EQ(QFile::exists(setFile(c.name)), c.kept);
        // These suffixes mark files of a change in progress. None may remain, whichever way the
        // change was settled.
        EXPECT_FALSE(QFile::exists(setFile(c.name) + ".creating"));
        EXPECT_FALSE(QFile::exists(setFile(c.name) + ".deleting"));
        // The sets beside it are untouched.
        EXPECT_TRUE(QFile::exists(setFile(AccountSetFactory::DefaultSetName)));
        EXPECT_EQ(listed(AccountSetFactory::DefaultSetName), 1);
    }
    // A settled set works as any other: it can be deleted, and made again.
    const AccountSetOutcome gone = AccountSets(list, G.dataDir()).remove(QStringLiteral("新乙"), QStringLiteral("pw"));
    EXPECT_TRUE(gone.ok()) << gone.text.toStdString();
    // The undone creation must have freed its name, in the list and on disk.
    addSet(QStringLiteral("新甲"), QStringLiteral("pw"));
    EXPECT_EQ(listed(QStringLiteral("新甲")), 1);
    EXPECT_TRUE(QFile::exists(setFile(QStringLiteral("新甲"))));
}

// Blanks, tabs and the full-width space U+3000 are cut from both ends, while the blank inside the
// third name stays. The trimmed name has to be used in the list, for the file and as the name
// logged in with.
TEST_F(LocalAccountSets, NamesAreTrimmedBeforeTheyAreCheckedMadeListedAndEntered)
{
    const struct {
        QString typed;
        QString made;
    } cases[] = {
        {QStringLiteral(" 空格 "), QStringLiteral("空格")},
        {QStringLiteral("\u3000全角\u3000"), QStringLiteral("全角")},
        {QStringLiteral("\t内 空 "), QStringLiteral("内 空")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs->clear();
        addSet(c.typed, QString());
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("建立账套成功。")});
        EXPECT_EQ(listed(c.made), 1);
        // A row or file under the untrimmed name would mean that one step skipped the trimming.
        EXPECT_EQ(listed(c.typed), 0);
        EXPECT_TRUE(QFile::exists(setFile(c.made)));
        EXPECT_FALSE(QFile::exists(setFile(c.typed)));
        TfrmSelectDB f;
        ASSERT_TRUE(f.opened());
        f.gdDB->setCurrentCell(rowOf(f, c.made), 0);
        QTest::mouseClick(f.btnLogin, Qt::LeftButton);
        EXPECT_TRUE(f.CanLogin);
        EXPECT_EQ(G.LoginDBName, c.made);
    }
}

TEST_F(LocalAccountSets, ReadOnlySetIsNotEntered)
{
    const QString file = setFile(AccountSetFactory::DefaultSetName);
    // Takes away the write permission and leaves reading allowed, so the file exists and can be
    // read but cannot be worked in.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TfrmSelectDB f;
    ASSERT_TRUE(f.opened());
    f.gdDB->setCurrentCell(rowOf(f, AccountSetFactory::DefaultSetName), 0);
    QTest::mouseClick(f.btnLogin, Qt::LeftButton);
    // Write access is restored before the checks, because a failing ASSERT would leave the test at
    // once.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(f.CanLogin);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.contains(QStringLiteral("只读"))) << dialogs->prompts[0].text.toStdString();
    EXPECT_TRUE(dialogs->prompts[0].text.contains(AccountSetFactory::DefaultSetName + ".MDB"));
}

TEST_F(LocalAccountSets, NewSetIsACopyOfTheTemplateAndListed)
{
    // The note has blanks on both sides and must be stored without them.
    addSet(QStringLiteral("新公司"), QString(), QStringLiteral("  二号店  "));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("建立账套成功。")});
    ASSERT_TRUE(QFile::exists(setFile(QStringLiteral("新公司"))));
    // Compares sizes, not contents: the new file must be as long as the template.
    EXPECT_EQ(QFile(setFile(QStringLiteral("新公司"))).size(), QFile(dataFile(AccountSetFactory::TemplateFile)).size());
    const QFileDevice::Permissions perms = QFile::permissions(setFile(QStringLiteral("新公司")));
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // In Qt's flags 0x0070 covers the group and 0x0007 the others, so the mask 0x0077 must find
    // nothing set.
    EXPECT_EQ(int(perms & 0x0077), 0) << "no rights for group or others";
    EXPECT_EQ(list.scalar(QStringLiteral("SELECT DBNote FROM MultiDBTable WHERE DBName = :n"), {{":n", QStringLiteral("新公司")}}).toString(),
              QStringLiteral("二号店"));
    // An empty password stores the default one, as a hash only.
    const QString stored = storedPassword(QStringLiteral("新公司"));
    // The stored value must be a hash, and that hash must match the default password although the
    // password field was left empty.
    EXPECT_TRUE(Crypto::isHashed(stored));
    EXPECT_TRUE(Crypto::verifyPassword(stored, AccountSetInstall::ShippedDefaultPassword));

    TfrmSelectDB f;
    ASSERT_TRUE(f.opened());
    EXPECT_GE(rowOf(f, QStringLiteral("新公司")), 0);
    EXPECT_GE(rowOf(f, AccountSetFactory::DefaultSetName), 0);
}

// The first set is made as Shop. Every other spelling must be refused even where the file system
// would allow both files side by side.
TEST_F(LocalAccountSets, NoTwoSetsDifferInCaseOnly)
{
    addSet(QStringLiteral("Shop"), QString());
    ASSERT_EQ(dialogs->texts(), QStringList{QStringLiteral("建立账套成功。")});
    for (const char *other : {"SHOP", "shop", "sHoP"}) {
        dialogs->clear();
        addSet(QString::fromLatin1(other), QString());
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("该账套文件已存在，请重新输入。")}) << other;
        EXPECT_EQ(listed(QString::fromLatin1(other)), 0) << other;
    }
    // Filters the folder without regard to case, so a second file under any spelling of the name
    // would be counted.
    EXPECT_EQ(QDir(G.dataDir()).entryList({QStringLiteral("*.MDB")}, QDir::Files).filter(QStringLiteral("shop"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(LocalAccountSets, RefusedNamesLeaveNothingBehind)
{
    // Beside blank and reserved names this covers names that already have a file and names with a
    // quote, a slash or a step to the parent folder. For these last ones just the offending
    // characters are expected in the message.
    const struct {
        QString name;
        QString message;   // the box, or a word it must contain
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("请输入账套名称！")},
        {QStringLiteral("tvSALE.mdb"), QStringLiteral("系统演示账套，不能建立，请重新输入。")},
        {QStringLiteral("TvSale"), QStringLiteral("该账套文件已存在，请重新输入。")},
        // Names meet the files without regard to case.
        {QStringLiteral("tvsale"), QStringLiteral("该账套文件已存在，请重新输入。")},
        {QStringLiteral("MULTIDB"), QStringLiteral("该账套文件已存在，请重新输入。")},
        {AccountSetFactory::DefaultSetName, QStringLiteral("该账套文件已存在，请重新输入。")},
        {QStringLiteral("a'b"), QStringLiteral("'")},
        {QStringLiteral("../outside"), QStringLiteral("..")},
        {QStringLiteral("sub/dir"), QStringLiteral("/")},
    };
    // Counted once before the loop, so a row added by any of the names would show at the end.
    const int before = list.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable")).toInt();
    for (const auto &c : cases) {
        dialogs->clear();
        AccountSets sets(list, G.dataDir());
        TfrmAddDB d(sets, AccountSetInstall::ShippedDefaultPassword);
        d.edtName->setText(c.name);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        ASSERT_EQ(dialogs->prompts.size(), 1u) << c.name.toStdString();
        EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::Warning);
        EXPECT_TRUE(dialogs->prompts[0].text.contains(c.message)) << dialogs->prompts[0].text.toStdString();
        EXPECT_EQ(d.result(), 0) << "the dialog stays open for another name";
    }
    EXPECT_EQ(list.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable")).toInt(), before);
    // This is where ../outside would land if the name were simply joined to the data folder.
    EXPECT_FALSE(QFile::exists(G.AppDir + QStringLiteral("outside.MDB")));
    EXPECT_FALSE(QFile::exists(setFile(QStringLiteral("a'b"))));
}

TEST_F(LocalAccountSets, FailureAfterTheCopyRemovesTheCopy)
{
    // A row of that name already listed (its file lost) makes the insert fail after the copy.
    list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) VALUES ('孤儿', '', '', '')"));
    // No file of this name exists, so the check for an existing file passes and the failure comes
    // from the insert. By then the copy has been made and has to be removed again.
    addSet(QStringLiteral("孤儿"), QStringLiteral("x"));
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("建立账套失败。")));
    EXPECT_GT(dialogs->prompts[0].text.size(), QStringLiteral("建立账套失败。").size()) << "the reason follows";
    EXPECT_FALSE(QFile::exists(setFile(QStringLiteral("孤儿"))));
    // The password x of the failed attempt must not have replaced the empty one in the existing
    // row.
    EXPECT_EQ(storedPassword(QStringLiteral("孤儿")), QString()) << "the listed row is untouched";

    // No template: the copy itself fails and nothing is listed.
    dialogs->clear();
    // With the template gone the copy fails, which is before anything could be listed.
    ASSERT_TRUE(QFile::remove(dataFile(AccountSetFactory::TemplateFile)));
    addSet(QStringLiteral("无模板"), QString());
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("建立账套失败。")});
    EXPECT_EQ(listed(QStringLiteral("无模板")), 0);
    EXPECT_FALSE(QFile::exists(setFile(QStringLiteral("无模板"))));
}

TEST_F(LocalAccountSets, DeletingNeedsTheSetsPassword)
{
    // One set has a password of its own; the other was left empty and so holds the default one.
    addSet(QStringLiteral("甲"), QStringLiteral("secret1"));
    addSet(QStringLiteral("乙"), QString());
    // Opened after both sets were added, so that both are in the grid.
    TfrmSelectDB f;
    ASSERT_TRUE(f.opened());
    dialogs->clear();

    // The refusals come first because a deleted set cannot be selected again. A cancelled input
    // box ends in the same message as a wrong password, and blanks around the right password are
    // ignored.
    const struct {
        QString set;
        std::optional<QString> typed;   // nullopt: the input box is cancelled
        bool deleted;
    } cases[] = {
        {QStringLiteral("甲"), QStringLiteral("wrong"), false},
        {QStringLiteral("甲"), std::nullopt, false},
        {QStringLiteral("乙"), QStringLiteral("secret1"), false},
        {QStringLiteral("甲"), QStringLiteral("  secret1 "), true},
        {QStringLiteral("乙"), AccountSetInstall::ShippedDefaultPassword, true},
    };
    for (const auto &c : cases) {
        dialogs->clear();
        // Looked up anew for each case, since a deletion changes the rows.
        const int row = rowOf(f, c.set);
        ASSERT_GE(row, 0);
        f.gdDB->setCurrentCell(row, 0);
        // One yes for the question and one text for the password box. Together with the closing
        // message that makes the three prompts counted below.
        dialogs->answers = {true};
        dialogs->inputs = {c.typed};
        QTest::mouseClick(f.btnDelete, Qt::LeftButton);
        ASSERT_EQ(dialogs->prompts.size(), 3u);
        EXPECT_EQ(dialogs->prompts[0].text, QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + c.set + QStringLiteral(" ]"));
        EXPECT_EQ(dialogs->prompts[1].text, QStringLiteral("输入账套密码:(默认为 bq-r.lvx)"));
        EXPECT_EQ(dialogs->prompts[2].text, c.deleted ? QStringLiteral("该账套已删除。")
                                                      : QStringLiteral("您提供的账套密码不正确，不能删除。"));
        EXPECT_EQ(QFile::exists(setFile(c.set)), !c.deleted);
        EXPECT_EQ(listed(c.set), c.deleted ? 0 : 1);
        // The grid must follow the deletion without the chooser being opened again.
        EXPECT_EQ(rowOf(f, c.set) < 0, c.deleted);
    }

    // Answering "no" to the question asks nothing more.
    dialogs->clear();
    f.gdDB->setCurrentCell(rowOf(f, AccountSetFactory::DefaultSetName), 0);
    // With a no there is no password box, so the question is the single prompt and the file stays.
    dialogs->answers = {false};
    QTest::mouseClick(f.btnDelete, Qt::LeftButton);
    EXPECT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(QFile::exists(setFile(AccountSetFactory::DefaultSetName)));
}

TEST_F(LocalAccountSets, ChangingThePassword)
{
    // A row written before passwords were hashed holds its password in plain text.
    ASSERT_TRUE(QFile::copy(dataFile(AccountSetFactory::TemplateFile), setFile(QStringLiteral("旧账套"))));
    // The password old is stored as plain text here and must still be accepted as the old password
    // below.
    list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) VALUES ('旧账套', '', 'old', '')"));
    TfrmSelectDB f;
    ASSERT_TRUE(f.opened());
    f.gdDB->setCurrentCell(rowOf(f, QStringLiteral("旧账套")), 0);

    // The cases build on each other. The first two must change nothing, or the third would fail on
    // its old password. The third also shows that " n1 " and "n1" count as equal once trimmed. The
    // fourth repeats the old password, which by then no longer works.
    const struct {
        QString oldPw, new1, new2, message;
    } cases[] = {
        {QStringLiteral("old"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("两次输入的新密码不一致，请重新输入。")},
        {QStringLiteral("bad"), QStringLiteral("n1"), QStringLiteral("n1"), QStringLiteral("输入的账套旧密码不正确，请重试。")},
        {QStringLiteral("old"), QStringLiteral(" n1 "), QStringLiteral("n1"), QStringLiteral("该账套的新密码修改成功，请记住新密码。")},
        {QStringLiteral("old"), QStringLiteral("n3"), QStringLiteral("n3"), QStringLiteral("输入的账套旧密码不正确，请重试。")},
    };
    for (const auto &c : cases) {
        dialogs->clear();
        dialogs->inputs = {c.oldPw, c.new1, c.new2};
        QTest::mouseClick(f.btnModPwd, Qt::LeftButton);
        // Three inputs and one outcome: both new passwords are asked for even when the old one is
        // wrong, as the check comes after the last input.
        ASSERT_EQ(dialogs->prompts.size(), 4u);
        EXPECT_EQ(dialogs->prompts[0].text, QStringLiteral("请输入旧密码：(默认为 bq-r.lvx)"));
        EXPECT_EQ(dialogs->prompts[3].text, c.message);
    }
    const QString stored = storedPassword(QStringLiteral("旧账套"));
    // The successful change also turned the plain-text entry into a hash of the trimmed text.
    EXPECT_TRUE(Crypto::isHashed(stored));
    EXPECT_TRUE(Crypto::verifyPassword(stored, QStringLiteral("n1")));
    // Not the text itself (a hash's Base64 may hold "n1" by chance: about one run in fifty).
    EXPECT_NE(stored, QStringLiteral("n1"));
}

TEST_F(LocalAccountSets, EnteringASet)
{
    // Listed without a file: it can be seen, not entered, deleted or given a new password.
    list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) VALUES ('无文件', '', '', '')"));
    TfrmSelectDB f;
    ASSERT_TRUE(f.opened());
    // The form is never shown, so isVisible() would be false for every button; isHidden() tells
    // whether the button itself was hidden.
    EXPECT_FALSE(f.btnAdd->isHidden());
    // One selection serves all three clicks, since none of them may remove the row.
    f.gdDB->setCurrentCell(rowOf(f, QStringLiteral("无文件")), 0);
    QTest::mouseClick(f.btnLogin, Qt::LeftButton);
    QTest::mouseClick(f.btnDelete, Qt::LeftButton);
    QTest::mouseClick(f.btnModPwd, Qt::LeftButton);
    // The exact list also shows that neither a question nor a password box appeared before the
    // missing file was noticed.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("当前选中的账套文件不存在。"),
                                             QStringLiteral("当前选中的账套文件不存在，删除失败。"),
                                             QStringLiteral("当前选中的账套文件不存在。")}));
    EXPECT_FALSE(f.CanLogin);

    // The same chooser must still work after the refusals: a set with its file can be entered.
    f.gdDB->setCurrentCell(rowOf(f, AccountSetFactory::DefaultSetName), 0);
    QTest::mouseClick(f.btnLogin, Qt::LeftButton);
    EXPECT_TRUE(f.CanLogin);
    EXPECT_EQ(G.LoginDBName, AccountSetFactory::DefaultSetName);
}

TEST_F(LocalAccountSets, EmptyListAndMissingListFile)
{
    // Empties the list but keeps its file, which is a different case from the missing file further
    // down.
    list.exec(QStringLiteral("DELETE FROM MultiDBTable"));
    {
        TfrmSelectDB f;
        ASSERT_TRUE(f.opened());
        QTest::mouseClick(f.btnLogin, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前没有账套信息，不能进入系统。")});
        EXPECT_FALSE(f.CanLogin);
    }
    dialogs->clear();
    // Closed before the file is removed, so that no open connection keeps it in use.
    list.close();
    ASSERT_TRUE(QFile::remove(dataFile(AccountSetFactory::ListFile)));
    // choose() must report the missing list and return false without opening a modal chooser;
    // nothing is queued here that would close one.
    EXPECT_FALSE(TfrmSelectDB::choose());
    EXPECT_EQ(dialogs->texts(), QStringList{AccountSetText::NoListFile});
    EXPECT_FALSE(QFile::exists(dataFile(AccountSetFactory::ListFile))) << "opening must not create it";
}

TEST_F(LocalAccountSets, ConfiguredDefaultPassword)
{
    // Replaces the whole settings file. The default password is read from it when the dialog is
    // made, so the file has to be written first.
    writeFile("SysSet.ini", "[SysSet]\nMultiDB=929\n[Install]\nDefaultDBPwd=abc12345\n");
    AccountSets sets(list, G.dataDir());
    TfrmAddDB d(sets, AccountSetInstall::defaultPassword(G.settingsPath()));
    EXPECT_EQ(d.lbPwdHint->text(), QStringLiteral("(默认密码：abc12345)"));
    d.edtName->setText(QStringLiteral("丙"));
    // The password field is left empty, which is what brings the configured default into use.
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_TRUE(Crypto::verifyPassword(storedPassword(QStringLiteral("丙")), QStringLiteral("abc12345")));

    // A hashed default is stored as it is and never shown.
    const QString hash = Crypto::hashPassword(QStringLiteral("hidden"));
    // This time the setting holds a hash in place of a readable password.
    writeFile("SysSet.ini", "[Install]\nDefaultDBPwd=" + hash.toUtf8() + "\n");
    TfrmAddDB d2(sets, AccountSetInstall::defaultPassword(G.settingsPath()));
    EXPECT_FALSE(d2.lbPwdHint->text().contains(hash));
    d2.edtName->setText(QStringLiteral("丁"));
    QTest::mouseClick(d2.btnOK, Qt::LeftButton);
    // Verifying against the original text shows that the hash was not hashed a second time;
    // otherwise just the hash text itself would match.
    EXPECT_TRUE(Crypto::verifyPassword(storedPassword(QStringLiteral("丁")), QStringLiteral("hidden")));
}

// Start-up with several sets in single-user mode: chooser, data module, login, main window.
TEST_F(LocalAccountSets, StartUpGoesThroughTheChooser)
{
    // The screens are global hooks. They are kept here so that endRun can put them back for the
    // tests that follow.
    const Startup::Screens saved = Startup::screens();
    Startup::screens() = {};
    // The chooser is the real one, while the login is replaced by a counter that lets everyone in.
    Startup::screens().chooseAccountSet = &TfrmSelectDB::choose;
    int logins = 0;
    Startup::screens().login = [&] { ++logins; return true; };
    addSet(QStringLiteral("分店"), QString());
    // Has to be queued before start(), which blocks inside the modal chooser until the click on
    // the login button ends it.
    onNextModal<TfrmSelectDB>([](TfrmSelectDB *f) {
        f->gdDB->setCurrentCell(rowOf(*f, QStringLiteral("分店")), 0);
        QTest::mouseClick(f->btnLogin, Qt::LeftButton);
    });
    EXPECT_EQ(Startup::start(), Startup::Outcome::Running);
    EXPECT_EQ(G.LoginDBName, QStringLiteral("分店"));
    EXPECT_EQ(logins, 1);
    ASSERT_NE(dm, nullptr);
    // The data module must have opened the file of the chosen set and not that of the default set.
    EXPECT_EQ(QFileInfo(dm->ADOCon.params().file).fileName(), QStringLiteral("分店.MDB"));
    endRun(saved);
}

// A listed set whose file differs in case: the chooser lets it in and the data module opens
// that very file, as do the backups.
TEST_F(LocalAccountSets, ASetWhoseFileDiffersInCaseOpensThatFile)
{
    const Startup::Screens saved = Startup::screens();
    Startup::screens() = {};
    Startup::screens().chooseAccountSet = &TfrmSelectDB::choose;
    Startup::screens().login = [] { return true; };
    addSet(QStringLiteral("Shop"), QString());
    // Afterwards the list says Shop while the file on disk is shop.MDB, so a path built from the
    // listed name would miss it on a file system that tells case apart.
    ASSERT_TRUE(QFile::rename(setFile(QStringLiteral("Shop")), setFile(QStringLiteral("shop"))));
    onNextModal<TfrmSelectDB>([](TfrmSelectDB *f) {
        f->gdDB->setCurrentCell(rowOf(*f, QStringLiteral("Shop")), 0);
        QTest::mouseClick(f->btnLogin, Qt::LeftButton);
    });
    EXPECT_EQ(Startup::start(), Startup::Outcome::Running);
    ASSERT_NE(dm, nullptr);
    // Compares the name as it stands on disk, so opening or creating a separate Shop.MDB would
    // fail the test.
    EXPECT_EQ(QFileInfo(dm->ADOCon.params().file).fileName(), QStringLiteral("shop.MDB"));
    // G.setFile() must resolve to the same file, or other users of that path would look for one
    // that does not exist.
    EXPECT_EQ(QFileInfo(G.setFile()).fileName(), QStringLiteral("shop.MDB"));
    endRun(saved);
}

} // namespace
