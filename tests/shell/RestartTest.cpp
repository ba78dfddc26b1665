// "重启软件" through the program's real quit path, in a process of its own, and the storage
// mode and font size as the settings give them.
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/system/Settings.h"
#include "shell/Startup.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Carries the pid file's path from the parent test to the child process. Its presence also tells a
// process that it is the child.
const char *const RunEnv = "VARNEL_RESTART_RUN";

class RestartRun : public AccountSetTest {};

} // namespace

// The old run: answers "X" to every exit dialog, restarts, and must end by itself.
TEST_F(RestartRun, DISABLED_OldRun)
{
    const QString pidFile = qEnvironmentVariable(RunEnv);
    if (pidFile.isEmpty())
        GTEST_SKIP() << "run by Restart.TheOldRunEndsWhateverTheExitDialogSays";
    // The new program is a stand-in; how this run ends is the program's own.
    TfrmMain::setRestartHooks([pidFile](const QString &) {
        // The pid goes to the file because the parent has no other handle on a detached process,
        // which outlives this run.
        qint64 pid = 0;
        if (!QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, QString(), &pid))
            return false;
        QFile f(pidFile);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::number(pid));
        return true;
    });
    auto w = showMainWindow();
    int dialogs = 0;
    QTimer watch;
    // A modal dialog runs its own event loop inside the menu trigger, so a repeating timer is what
    // can still reach it and click. A second dialog would be answered too, and would show in the
    // count.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TfrmClose *>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->btnClose->click();
        }
    });
    watch.start(20);
    // Fired from inside exec(), since a quit requested before the event loop runs has no effect.
    QTimer::singleShot(100, [&] { w->menuItem(QStringLiteral("N9"))->trigger(); });
    QApplication::exec();
    std::printf("exit dialogs: %d\n", dialogs);
    std::fflush(stdout);
}

TEST(Restart, TheOldRunEndsWhateverTheExitDialogSays)
{
    // Keeps the child from starting a child of its own, should this test ever run there.
    if (!qEnvironmentVariableIsEmpty(RunEnv))
        GTEST_SKIP();
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("new.pid"));
    QProcess old;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(RunEnv), pidFile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    old.setProcessEnvironment(env);
    old.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=RestartRun.DISABLED_OldRun")});
    ASSERT_TRUE(old.waitForStarted());
    // A child that never quits makes this return false after 60 seconds. It is then killed, so the
    // test fails instead of hanging.
    const bool ended = old.waitForFinished(60000);
    if (!ended)
        old.kill();
    const QString out = QString::fromUtf8(old.readAllStandardOutput());
    EXPECT_TRUE(ended) << "the old program still runs beside the new one";
    EXPECT_TRUE(out.contains(QStringLiteral("exit dialogs: 1"))) << out.toStdString();
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no new program was started";
    // Empty or unreadable text converts to 0, and kill() with 0 would signal this test's own
    // process group, hence the check for a positive pid before any signal.
    const pid_t started = pid_t(f.readAll().toLongLong());
    ASSERT_GT(started, 0);
    // Signal 0 delivers nothing and only reports whether the process exists.
    EXPECT_EQ(::kill(started, 0), 0) << "the new program runs";
    ::kill(started, SIGTERM);
}

namespace {

class StoredSettings : public AccountSetTest {};

} // namespace

TEST_F(StoredSettings, NonsenseReadsAsTheDefaults)
{
    // 326 and 929 select a mode, and any other text here falls back to Single. Sizes 12 and 9 are
    // kept, while 0, -3 and x all read as 8.
    const struct {
        const char *dbType;
        const char *fontSize;
        int mode;
        int font;
    } cases[] = {
        {"326", "12", Globals::Single, 12}, {"929", "9", Globals::Network, 9}, {"123", "0", Globals::Single, 8},
        {"0", "-3", Globals::Single, 8},    {"abc", "x", Globals::Single, 8},
    };
    for (const auto &c : cases) {
        IniFile ini(G.settingsPath());
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("DBType"), QString::fromLatin1(c.dbType));
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("FontSize"), QString::fromLatin1(c.fontSize));
        ini.save();
        // A fresh object per case, so a value left by the previous case cannot pass for a default.
        Globals g;
        readSettings(IniFile(G.settingsPath()), g);
        EXPECT_EQ(g.DBType, c.mode) << c.dbType;
        EXPECT_EQ(g.FontSize, c.font) << c.fontSize;
        // The storage mode is also read through a second function, and both must agree for the
        // same file.
        EXPECT_EQ(Startup::readStorageFlags(G.AppDir).DBType, c.mode) << c.dbType;
    }
    // A set in single-user mode says so and does not offer the server settings.
    IniFile ini(G.settingsPath());
    // 123 is a value the table above reads as Single, so the window is tried with the fallback and
    // not with a stored 326.
    ini.writeString(QStringLiteral("SysSet"), QStringLiteral("DBType"), QStringLiteral("123"));
    ini.save();
    dm->InitVar();
    auto w = showMainWindow();
    bool single = false;
    for (QLabel *l : w->statusBar()->findChildren<QLabel *>())
        single = single || l->text().contains(QStringLiteral("单机版"));
    EXPECT_TRUE(single);
    // Emptied so that the text looked for below can only come from this click.
    dialogs->clear();
    w->clickMenuItem(QStringLiteral("mmNetConn"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单机版不需要设置服务器连接信息。")));
}
