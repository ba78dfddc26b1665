/*
 * Exercises backing up, restoring, downloading and serving account sets, for a single-user SQLite
 * file and for a PostgreSQL database, against real files, processes and sockets. Most of the data
 * tests write a marker code into one table, back up or restore, and read the marker back to learn
 * which state the set is in. The exit dialog and the menus are driven through a dialog double that
 * hands out file names and records messages. The download client is first run against a scripted
 * one-connection server in its own thread, and later the real service is run against real and
 * hand-written clients. Globals, the clock and several static hooks are shared by the whole
 * process, so fixtures and tests set them before acting.
 */
#include "core/system/Clock.h"
#include "core/system/Crypto.h"
#include "core/data/ServerConnection.h"
#include "core/system/Globals.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmLayer.h"
#include "shell/AccountSetFactory.h"
#include "shell/Backup.h"
#include "shell/HostedBackup.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkInterface>
#include <QProcess>
#include <QTabBar>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <zlib.h>

namespace {

// Reads one value, so it identifies a set only while the table holds a single row; both setMarker
// helpers see to that by emptying the table before they insert.
QString marker(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT BillCode FROM SXCH")).toString();
}

// ---------------------------------------------------------------- single-user files

class SQLiteBackup : public AccountSetTest {
protected:
    // The parts are joined without a separator, so dataDir() has to end in one.
    QString setFile() const { return G.dataDir() + G.LoginDBName + QStringLiteral(".MDB"); }
    void setMarker(const QString &code)
    {
        // Without the delete an earlier row would remain and marker() could return the old code
        // after a new one was set.
        con().exec(QStringLiteral("DELETE FROM SXCH"));
        con().exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES (:c)"), {{":c", code}});
    }
    QString markerOf(const QString &file)
    {
        // A connection of its own lets this read any file, the set's or a copy, and also while the
        // data module's connection is closed.
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        return marker(c);
    }
};

TEST_F(SQLiteBackup, ACopyIsCheckedOwnerOnlyAndNeverReplacesAFile)
{
    setMarker(QStringLiteral("OLD"));
    const QString target = path(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(Backup::copySQLite(setFile(), target).ok);
    EXPECT_EQ(markerOf(target), QStringLiteral("OLD"));
    // Qt reports the owner's rights again as those of the current user, so a file of mode 0600
    // read by its owner shows all four flags; one more flag would mean that group or others have
    // access.
    EXPECT_EQ(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    setMarker(QStringLiteral("NEW"));
    // The set now holds NEW, so an overwritten target would betray itself by its marker, even if
    // the call had reported a failure.
    EXPECT_FALSE(Backup::copySQLite(setFile(), target).ok);
    EXPECT_EQ(markerOf(target), QStringLiteral("OLD"));
    // Checked after one copy that succeeded and one that was refused, so neither way out may leave
    // its working file.
    EXPECT_EQ(QDir(appDir()).entryList({QStringLiteral("copy.mdb.part*")}, QDir::Files).size(), 0);
}

TEST_F(SQLiteBackup, BadRestoreFilesAreRefusedAndTheSetStaysAsItWas)
{
    setMarker(QStringLiteral("OLD"));
    QFile whole(setFile());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // The filler is computed, not drawn at random, so each run tests the same bytes: they begin
    // 13, 252, 235 and repeat after 256.
    QByteArray random(40000, Qt::Uninitialized);
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) & 0xFF);
    // Half of a real set still begins with a valid SQLite header, so looking at the header alone
    // would accept it.
    writeFile(QStringLiteral("truncated.mdb"), bytes.left(bytes.size() / 2));
    writeFile(QStringLiteral("random.mdb"), random);
    writeFile(QStringLiteral("text.mdb"), "not a database at all\n");
    {
        // SQLite takes an empty file as an empty database, so one CREATE TABLE makes a sound
        // database that has none of a set's tables. The block ends the connection before the file
        // is checked.
        db::Connection foreign;
        writeFile(QStringLiteral("foreign.mdb"), {});
        foreign.open({db::Engine::SQLite, path(QStringLiteral("foreign.mdb"))});
        foreign.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    }
    // A sound database from the data folder which is not an account set and has to be refused as
    // one.
    ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("data/MultiDB.MDB"), path(QStringLiteral("list.mdb"))));
    // The check and the restore are tried separately: the restore has to refuse by itself, as it
    // may be called without the check, and the set has to show OLD after each attempt.
    for (const char *file : {"truncated.mdb", "random.mdb", "text.mdb", "foreign.mdb", "list.mdb"}) {
        EXPECT_FALSE(Backup::checkSQLiteSet(path(QString::fromLatin1(file))).ok) << file;
        // The restore works on the set's file, so the data module must not hold it open; the file
        // is read afterwards through markerOf's own connection.
        dm->ADOCon.close();
        EXPECT_FALSE(Backup::restoreSQLite(path(QString::fromLatin1(file)), setFile()).ok) << file;
        EXPECT_EQ(markerOf(setFile()), QStringLiteral("OLD")) << file;
    }
    // Through the menu: the reason is named and the connection is open again.
    ASSERT_NO_THROW(dm->ConnToAccess());
    TfrmMain w;
    // The dialog double gives this path to the next file dialog, so the menu handler runs as if
    // the user had picked it.
    dialogs->files = {path(QStringLiteral("text.mdb"))};
    w.clickMenuItem(QStringLiteral("mmRest"));
    // Calling last() on an empty list is an error in Qt, so a missing message has to stop the test
    // here.
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("数据恢复失败，所选文件不是有效的账套文件：")));
    EXPECT_EQ(marker(con()), QStringLiteral("OLD"));
}

// A backup the previous build wrote opens upgraded at once: the stock page reads the table
// the upgrade adds, without a restart.
TEST_F(SQLiteBackup, ARestoredOlderBookOpensUpgraded)
{
    setMarker(QStringLiteral("OLD"));
    const QString old = path(QStringLiteral("old.mdb"));
    ASSERT_TRUE(Backup::copySQLite(setFile(), old).ok);
    {
        db::Connection c;
        c.open({db::Engine::SQLite, old});
        // Turns the copy into an older book: a table is gone and the stored version is one lower.
        // The upgrade from that version has to create StockInfo again, or the stock page opened
        // further down has nothing to read.
        c.exec(QStringLiteral("DROP TABLE StockInfo"));
        c.exec(QStringLiteral("UPDATE SchemaInfo SET Version = :v"), {{":v", Schema::Version - 1}});
        // The company row is replaced, not added to, so the title can take its name only from the
        // restored book.
        c.exec(QStringLiteral("DELETE FROM ZlCompany"));
        c.exec(QStringLiteral("INSERT INTO ZlCompany (CompanyName) VALUES ('旧账套公司')"));
    }
    setMarker(QStringLiteral("NEW"));
    TfrmMain w;
    // Shows that the name is not in the title beforehand; otherwise the check after the restore
    // would prove nothing.
    EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("旧账套公司")));
    dialogs->files = {old};
    w.clickMenuItem(QStringLiteral("mmRest"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("数据恢复成功，请重新启动本软件。"));
    ASSERT_TRUE(con().isOpen());
    EXPECT_EQ(marker(con()), QStringLiteral("OLD"));
    EXPECT_EQ(Schema::storedVersion(con()), Schema::Version);
    // The title and the prints name the restored book's company.
    EXPECT_EQ(G.CompanyName, QStringLiteral("旧账套公司"));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("【旧账套公司】")));
    dialogs->clear();
    // Counted just before the click, so the test doesn't depend on how many tabs the main window
    // opens by itself.
    const int tabs = w.tabs()->count();
    w.clickMenuItem(QStringLiteral("mmViewStock"));
    EXPECT_EQ(w.tabs()->count(), tabs + 1);
    // A page that failed to read its table would have raised a message; the list was cleared after
    // the restore, so anything in it comes from the stock page.
    EXPECT_TRUE(dialogs->prompts.empty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(SQLiteBackup, MenuBackupAddsTheExtensionAndRestoreBringsItBack)
{
    setMarker(QStringLiteral("OLD"));
    TfrmMain w;
    // The name has no extension, and the file expected below is first.mdb.
    dialogs->files = {path(QStringLiteral("Backup/first"))};
    w.clickMenuItem(QStringLiteral("mmBackup"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("已成功备份当前账套。"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Backup/first.mdb"))));
    dialogs->files = {path(QStringLiteral("Backup/first.MDB.bak"))};   // ".mdb" in any case keeps the name
    w.clickMenuItem(QStringLiteral("mmBackup"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Backup/first.MDB.bak"))));
    // The first click already made this file, so the third backup has to be refused, and the
    // refusal must still leave the set's connection open.
    dialogs->files = {path(QStringLiteral("Backup/first.mdb"))};
    w.clickMenuItem(QStringLiteral("mmBackup"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    ASSERT_TRUE(con().isOpen());

    // The set now differs from the backup, so finding OLD afterwards can only come from the
    // restored file.
    setMarker(QStringLiteral("NEW"));
    dialogs->files = {path(QStringLiteral("Backup/first.mdb"))};
    w.clickMenuItem(QStringLiteral("mmRest"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("数据恢复成功，请重新启动本软件。"));
    ASSERT_TRUE(con().isOpen());
    EXPECT_EQ(marker(con()), QStringLiteral("OLD"));
    // A restore that succeeded must not leave the .kept file beside the set.
    EXPECT_FALSE(QFileInfo::exists(setFile() + QStringLiteral(".kept")));
}

TEST_F(SQLiteBackup, NetworkModeSendsTheUserToTheAdministrator)
{
    G.DBType = Globals::Network;
    TfrmMain w;
    for (const char *item : {"mmBackup", "mmRest", "mmReBuildData"})
        w.clickMenuItem(QString::fromLatin1(item));
    // The whole list is compared, so each of the three items has to give exactly one message, in
    // the order of the clicks.
    EXPECT_EQ(dialogs->texts(),
              (QStringList{QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中备份帐套信息。"),
                           QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套恢复。"),
                           QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套优化。")}));
}

TEST_F(SQLiteBackup, CompactionAnsweredNoBacksUpInstead)
{
    TfrmMain w;
    // The answers are used up by the questions asked: false turns the first click into a backup to
    // the file named next, true lets the second click go through with the compaction.
    dialogs->answers = {false};
    dialogs->files = {path(QStringLiteral("Backup/before"))};
    w.clickMenuItem(QStringLiteral("mmReBuildData"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Backup/before.mdb"))));
    dialogs->answers = {true};
    w.clickMenuItem(QStringLiteral("mmReBuildData"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("系统维护成功，请重新启动本软件。"));
    EXPECT_TRUE(con().isOpen());
}

// A restore ended by SIGKILL at each of its steps leaves the old set or the whole new one.
TEST_F(SQLiteBackup, RestoreKilledAtAnyStepLeavesOldOrNew)
{
    // The backup holds NEW and each round sets the live file to OLD, so the marker found after the
    // kill tells which of the two files is in place.
    setMarker(QStringLiteral("NEW"));
    const QString backup = path(QStringLiteral("new.mdb"));
    ASSERT_TRUE(Backup::copySQLite(setFile(), backup).ok);
    // Nothing is tidied between the rounds, so each restore also has to cope with whatever files
    // the killed one before it left behind.
    for (const char *stepName : {"copied", "kept", "renamed", "done"}) {
        setMarker(QStringLiteral("OLD"));
        // An SQLite connection must not be carried across a fork, so it is closed before the child
        // is made.
        dm->ADOCon.close();
        // A std::string makes the comparison in the hook compare characters; two char pointers
        // would compare addresses.
        const std::string at = stepName;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child kills itself from inside the restore when the named step is reported.
            // SIGKILL can't be caught, so no destructor or clean-up runs, much as in a power cut
            // of the process.
            Backup::setStepHook([at](const char *s) {
                if (at == s)
                    ::kill(::getpid(), SIGKILL);
            });
            Backup::restoreSQLite(backup, setFile());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ran to its end leaves through _exit(0) and was not signalled, so this fails
        // when the restore stops reporting a step of that name and the round would otherwise test
        // nothing.
        EXPECT_TRUE(WIFSIGNALED(status)) << stepName;
        // Checked before the marker is read: a half-written file has to fail here as a broken set
        // and not later as an odd marker.
        ASSERT_TRUE(Backup::checkSQLiteSet(setFile()).ok) << stepName;
        const QString found = markerOf(setFile());
        EXPECT_TRUE(found == QStringLiteral("OLD") || found == QStringLiteral("NEW")) << stepName;
        // From the rename on the new file is in place, so OLD is no longer acceptable; before it
        // either state is.
        if (at == "renamed" || at == "done")
            EXPECT_EQ(found, QStringLiteral("NEW")) << stepName;
        // The next round's setMarker writes through the data module's connection, which was closed
        // for the fork.
        ASSERT_NO_THROW(dm->ConnToAccess());
    }
}

// ---------------------------------------------------------------- exit dialog

class ExitDialog : public AccountSetTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the main window needs the account set it prepares;
        // TearDown goes the opposite way and destroys the window before the set.
        AccountSetTest::SetUp();
        G.FirstRun = 1;
        w = std::make_unique<TfrmMain>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        AccountSetTest::TearDown();
    }
    // Closes the main window answering the exit dialog with the button.
    bool closeWith(const char *button)
    {
        const QString name = QString::fromLatin1(button);
        // close() blocks while the exit dialog is up, so the click has to be arranged beforehand.
        // The result tells whether the window accepted the close, which is whether the program
        // would end.
        onNextModal<TfrmClose>([name](TfrmClose *d) { d->findChild<QPushButton *>(name)->click(); });
        return w->close();
    }
    std::unique_ptr<TfrmMain> w;
};

TEST_F(ExitDialog, ButtonsDecideWhetherTheProgramEnds)
{
    EXPECT_FALSE(closeWith("btnClose"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(TfrmLayer::find(), nullptr);   // the dialog took its layer with it
    w->show();
    EXPECT_TRUE(closeWith("btnExit"));
    {
        // Made with no layer showing, and its flag starts set. The next dialog is made while the
        // test's own layer is up, and that one fact turns the flag clear.
        TfrmClose d;
        EXPECT_TRUE(d.closeFlag());   // any other way of closing ends the program
    }
    // Under a layer that is shown already the flag stays clear.
    auto *layer = TfrmLayer::showOverHost();
    ASSERT_NE(layer, nullptr);
    {
        TfrmClose d;
        EXPECT_FALSE(d.closeFlag());
    }
    // The test made this layer itself, so it also deletes it; the dialog above only found it
    // there.
    delete layer;
}

TEST_F(ExitDialog, SingleUserBackupIsNamedByTheTimeAndEndsTheRunWhatever)
{
    // The fixed clock makes the file name predictable: 5 March 2024, 14:07:09 becomes "2024-03-05
    // 14_07_09.MDB".
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    G.AutoDir = path(QStringLiteral("auto"));
    ASSERT_TRUE(QDir().mkpath(G.AutoDir));
    EXPECT_TRUE(closeWith("btnBackup"));
    const QString made = path(QStringLiteral("auto/2024-03-05 14_07_09.MDB"));
    EXPECT_TRUE(Backup::checkSQLiteSet(made).ok);
    // The exit backup leaves the set closed, which is why the connection has to be opened again
    // before the second attempt.
    EXPECT_FALSE(con().isOpen());
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // The same second again: the file exists, the run still ends.
    ASSERT_NO_THROW(dm->ConnToAccess());
    w->show();
    EXPECT_TRUE(closeWith("btnBackup"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。")});

    dialogs->clear();
    // A configured folder that doesn't exist is reported and not made, yet the window still
    // closes: a failed backup must not keep the user in the program.
    G.AutoDir = path(QStringLiteral("missing"));
    w->show();
    EXPECT_TRUE(closeWith("btnBackup"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。")});
}

// A fresh installation: the first start's backup folder is the program's own, made when
// missing; the build lays it out as well.
TEST_F(ExitDialog, FirstBackupOnAFreshInstallationGoesToBackup)
{
    EXPECT_TRUE(QFileInfo(binDir() + QStringLiteral("Backup")).isDir()) << "the build lays out Backup";
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    G.AutoDir = G.AppDir + QStringLiteral("Backup");
    // The test's own program folder has no Backup directory yet, so the file found below proves
    // that the exit backup made the directory.
    ASSERT_FALSE(QFileInfo::exists(G.AutoDir));
    EXPECT_TRUE(closeWith("btnBackup"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'|').toStdString();
    EXPECT_TRUE(Backup::checkSQLiteSet(path(QStringLiteral("Backup/2024-03-05 14_07_09.MDB"))).ok);
    Clock::reset();
}

TEST_F(ExitDialog, HostedBackupOnlyForAdmin)
{
    G.DBType = Globals::Network;
    G.LinkFlag = 3;
    // The capital letter is deliberate: the user code is compared with regard to case, so "Admin"
    // is turned away.
    G.LoginUserCode = QStringLiteral("Admin");
    TfrmClose d;
    d.backupHosted();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请使用admin管理员帐号备份。")});
    dialogs->clear();
    G.LoginUserCode = QStringLiteral("admin");
    // With the right user the call gets past the first check and stops at the missing folder, so
    // the test needs no server.
    G.AutoDir = path(QStringLiteral("missing"));
    d.backupHosted();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。")});
}

// ---------------------------------------------------------------- hosted download

// A server that answers one connection in a thread of its own, as `behave` says, and records
// the lines it was sent.
class FakeServer {
public:
    // Fixed, so that a test can work out the proof the client should send for it.
    static inline const QByteArray Challenge = "00112233445566778899aabbccddeeff";
    using Behaviour = std::function<void(QTcpSocket &)>;
    // The constructor returns only when the thread has stored its port, so port() is usable at
    // once. The behaviour may refer to the server object itself: it runs after a client connects,
    // and no client knows the port before construction is over.
    explicit FakeServer(Behaviour behave) : m_thread([this, behave] { run(behave); })
    {
        while (m_port == 0)
            std::this_thread::yield();
    }
    ~FakeServer() { join(); }
    void join()
    {
        // A test may join early to read the lines and the destructor joins again; the second call
        // then finds nothing to join.
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    QStringList lines() const
    {
        // Returns a copy made under the lock, since the server thread may still be adding lines.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    static QByteArray readLine(QTcpSocket &s)
    {
        // Waits up to 3 seconds for each further piece of data. A time-out or a closed connection
        // gives an empty result, which looks the same as an empty line, so callers take both as
        // the end.
        while (!s.canReadLine())
            if (!s.waitForReadyRead(3000))
                return {};
        return s.readLine().trimmed();
    }
    void record(const QByteArray &line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << QString::fromUtf8(line);
    }
    // Serves the payload as the protocol says, recording every line up to "END".
    void servePayload(QTcpSocket &s, const QByteArray &size, const QByteArray &payload)
    {
        // This is the client's second line, the proof; callers have read and recorded the name
        // before, so the recorded order is name, proof, offsets, "END".
        record(readLine(s));
        s.write(size + "\r\n");
        s.waitForBytesWritten(3000);
        for (;;) {
            const QByteArray line = readLine(s);
            if (line.isEmpty())
                return;
            record(line);
            if (line == "END")
                return;
            // Each request line is a byte offset answered with up to 32,768 bytes from there:
            // 32768 gets the bytes 32,768 to 65,535. An offset at or past the end gets nothing,
            // which leaves the client waiting.
            const qint64 at = line.toLongLong();
            s.write(payload.mid(at, 32768));
            s.waitForBytesWritten(3000);
        }
    }

private:
    void run(const Behaviour &behave)
    {
        // Server and socket are made in the thread that uses them, as Qt's sockets belong to the
        // thread they are created in.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        // The limit lets the thread end, and join() return, when no client ever comes.
        if (!server.waitForNewConnection(10000))
            return;
        // The socket is a child of the server. Declared after it, it is destroyed first and leaves
        // its parent, so it isn't deleted twice.
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        s->write("CHALLENGE " + Challenge + "\r\n");
        behave(*s);
        s->waitForDisconnected(3000);
    }

    std::atomic<quint16> m_port{0};
    mutable std::mutex m_mutex;
    QStringList m_lines;
    // Declared last, so the port, the mutex and the list exist before the thread that uses them
    // starts.
    std::thread m_thread;
};

// Builds what the client expects: the plain length in four bytes, lowest first, then a zlib
// stream. A length of 100,000 gives the bytes A0 86 01 00. Passing `announced` puts a false length
// before a sound stream.
QByteArray payloadOf(const QByteArray &data, qint64 announced = -1)
{
    // compressBound gives the largest size the stream can take; compress then overwrites it with
    // the real size, to which the buffer is cut.
    uLongf bound = compressBound(uLong(data.size()));
    QByteArray z(int(bound), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef *>(z.data()), &bound, reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()));
    z.resize(int(bound));
    const quint32 n = quint32(announced < 0 ? data.size() : announced);
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    return out + z;
}

// Builds on the plain program folder only: these tests need no account set and no database server.
class HostedDownload : public AppDirTest {};

TEST_F(HostedDownload, BadServersLeaveNoFileAndHearEnd)
{
    const QByteArray data(100000, 'x');
    const QByteArray good = payloadOf(data);
    QByteArray badZlib = good;
    // Four bytes are the length, so index 10 is byte 6 of the zlib stream, behind its two-byte
    // header. The XOR is sure to change it.
    badZlib[10] = char(badZlib[10] ^ 0x55);
    // An empty reason accepts any words as long as there are some. "Short data" announces 100
    // bytes more than exist, so the client waits in vain for the rest; "wrong length" announces
    // 99,999 for a stream that inflates to 100,000.
    struct Case {
        const char *name;
        QByteArray size;
        QByteArray payload;
        QString reason;   // the start of the client's words, where they matter
        bool silent = false;
    } cases[] = {
        {"size not a number", "abc", good, QStringLiteral("服务器返回了无效的文件大小：abc")},
        {"negative size", "-5", good, QStringLiteral("服务器返回了无效的文件大小：-5")},
        {"size beyond 64 bits", "99999999999999999999", good, {}},
        {"busy", "-1 BUSY", good, QStringLiteral("备份服务器正忙")},
        {"refused", "-1 DENIED", good, QStringLiteral("备份服务器拒绝了本次备份")},
        {"short data", QByteArray::number(good.size() + 100), good, QStringLiteral("备份服务器在 1 秒内没有回应")},
        {"bad zlib", QByteArray::number(badZlib.size()), badZlib, {}},
        {"wrong length", QByteArray::number(payloadOf(data, 99999).size()), payloadOf(data, 99999), {}},
        {"zero length", QByteArray::number(payloadOf({}).size()), payloadOf({}), {}},
        {"not a dump", QByteArray::number(good.size()), good, {}},   // inflates fine, pg_restore refuses it
        {"silence", {}, {}, QStringLiteral("备份服务器在 1 秒内没有回应"), true},
    };
    const QString name = QStringLiteral("DBK_账套_Dbak20240305140709.Bak");
    for (const Case &c : cases) {
        const QString local = path(QStringLiteral("got.Bak"));
        Backup::Result r;
        QStringList heard;
        {
            FakeServer server([&](QTcpSocket &s) {
                // Says nothing after the challenge, but keeps reading, so the client's farewell
                // after its time-out is still recorded.
                if (c.silent) {
                    server.record(FakeServer::readLine(s));
                    server.record(FakeServer::readLine(s));
                    server.record(FakeServer::readLine(s));   // "END" after the client's time-out
                    return;
                }
                server.record(FakeServer::readLine(s));
                server.servePayload(s, c.size, c.payload);
            });
            // The time-out of 1,000 ms is the "1 秒" in the expected words; change one and the
            // other has to follow.
            r = HostedBackup::download({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("k"), 1000}, name, local);
            // The client may return before the server thread has read "END", so the lines are
            // taken only after the thread has ended.
            server.join();
            heard = server.lines();
        }
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.reason.isEmpty()) << c.name;
        if (!c.reason.isEmpty())
            EXPECT_TRUE(r.reason.startsWith(c.reason)) << c.name << ": " << r.reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(local)) << c.name;
        // Name, proof and "END" are sent in even the shortest exchange; the check also guards the
        // indexing below.
        ASSERT_GE(heard.size(), 3) << c.name;
        EXPECT_EQ(heard[0], name) << c.name;   // sent as UTF-8
        EXPECT_EQ(heard[1], QStringLiteral("KEY ")
                                + QString::fromLatin1(HostedBackup::proofOf(QStringLiteral("k"), FakeServer::Challenge, name)));
        EXPECT_EQ(heard.last(), QStringLiteral("END")) << c.name;
        EXPECT_TRUE(QDir(appDir()).entryList({QStringLiteral("got.Bak.part*")}, QDir::Files).isEmpty()) << c.name;
    }
}

// A length of 4 GiB and more comes as 0xFFFFFFFF and eight bytes; runs of zeros are written
// as holes.
TEST_F(HostedDownload, TheLongLengthFormIsRead)
{
    // Three MiB of zeros with one letter near the start and one as the very last byte: the long
    // run between them can become a hole, and the last byte shows that the file gets its full
    // length.
    QByteArray data(3 * 1024 * 1024, '\0');
    data[5] = 'a';
    data[data.size() - 1] = 'z';
    QByteArray payload = payloadOf(data);
    // The short length is replaced by the marker and eight bytes, filled in below lowest first.
    // For 3,145,728, or 0x300000, only the third of them is non-zero, 0x30. The long form is read
    // by its marker, so a small file is enough to test it.
    payload.replace(0, 4, QByteArray("\xFF\xFF\xFF\xFF", 4) + QByteArray(8, '\0'));
    const qint64 n = data.size();
    for (int i = 0; i < 8; ++i)
        payload[4 + i] = char((quint64(n) >> (8 * i)) & 0xFF);
    FakeServer server([&](QTcpSocket &s) {
        server.record(FakeServer::readLine(s));
        server.servePayload(s, QByteArray::number(payload.size()), payload);
    });
    // The last value turns off the dump check, since this content is not something pg_restore
    // would read.
    HostedBackup::Client client{QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("k"), 3000, false};
    const Backup::Result r = HostedBackup::download(client, QStringLiteral("DBK_a_Dbak20240305140709.Bak"),
                                                    path(QStringLiteral("long.Bak")));
    server.join();
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("long.Bak")), data);
}

TEST(HostedNames, OnlyTheHostedFormNamesASet)
{
    EXPECT_EQ(HostedBackup::fileName(QStringLiteral("账套"), QStringLiteral("20240305140709")),
              QStringLiteral("DBK_账套_Dbak20240305140709.Bak"));
    EXPECT_EQ(HostedBackup::accountSetOf(QStringLiteral("DBK_账套_Dbak20240305140709.Bak")), QStringLiteral("账套"));
    // Each entry breaks one thing: a slash, "..", a path in front, a stamp of 13 digits where 14
    // are needed, a backslash, and no form at all. The set's name becomes part of a path, so these
    // must give an empty name.
    for (const char *bad : {"DBK_a/b_Dbak20240305140709.Bak", "DBK_.._Dbak20240305140709.Bak", "../x.Bak",
                            "DBK_a_Dbak2024030514070.Bak", "DBK_a\\b_Dbak20240305140709.Bak", "x.Bak"})
        EXPECT_TRUE(HostedBackup::accountSetOf(QString::fromUtf8(bad)).isEmpty()) << bad;
    // Put together from QChars because a char pointer in the list above would end at the NUL.
    EXPECT_TRUE(HostedBackup::accountSetOf(QStringLiteral("DBK_a") + QChar(0) + QStringLiteral("b_Dbak20240305140709.Bak")).isEmpty());
}

// ---------------------------------------------------------------- network mode

class PostgresBackup : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        REQUIRE_PG();
        usePostgres();
        setMarker(QStringLiteral("OLD"));
    }
    void setMarker(const QString &code)
    {
        con().exec(QStringLiteral("DELETE FROM SXCH"));
        con().exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES (:c)"), {{":c", code}});
    }
    // Connects afresh, because the fixture's own connection is often closed at this point and a
    // restore may have put another database under the name.
    QString markerNow()
    {
        db::Connection c;
        c.open(TestPg::server(m_pgDatabase));
        return marker(c);
    }
};

TEST_F(PostgresBackup, DumpAndRestoreGiveTheOldDataBack)
{
    const QString file = path(QStringLiteral("set.Bak"));
    ASSERT_TRUE(Backup::dumpPostgres(TestPg::server(), m_pgDatabase, file).ok);
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(Backup::dumpPostgres(TestPg::server(), m_pgDatabase, file).ok);   // never replaces
    setMarker(QStringLiteral("NEW"));

    // Refused while the set is in use (here by the data module).
    const Backup::Result busy = Backup::restorePostgres(TestPg::server(), m_pgDatabase, file);
    // The data module's connection is enough to count as use. The refusal must also leave that
    // connection working, as the next query through it shows.
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(marker(con()), QStringLiteral("NEW"));
    // From here on nobody uses the set, so the next refusal can only be due to the file.
    con().close();

    writeFile(QStringLiteral("text.Bak"), "not a dump\n");
    EXPECT_FALSE(Backup::restorePostgres(TestPg::server(), m_pgDatabase, path(QStringLiteral("text.Bak"))).ok);
    EXPECT_EQ(markerNow(), QStringLiteral("NEW"));

    ASSERT_TRUE(Backup::restorePostgres(TestPg::server(), m_pgDatabase, file).ok);
    EXPECT_EQ(markerNow(), QStringLiteral("OLD"));
    // The restore works with databases of these two names beside the set; after a success neither
    // may be left on the server.
    EXPECT_FALSE(AccountSetFactory::serverDatabaseExists(TestPg::server(), m_pgDatabase + QStringLiteral("_kept")));
    EXPECT_FALSE(AccountSetFactory::serverDatabaseExists(TestPg::server(), m_pgDatabase + QStringLiteral("_restore")));
}

// A hosted download is kept only when it is a dump pg_restore reads whole: a sound dump with
// anything after it, or cut short, is refused; a disk that fills up is named as full. No
// file is left in any of these cases.
TEST_F(PostgresBackup, AHostedDownloadIsKeptOnlyAsAWholeDumpAndAFullDiskIsNamed)
{
    const QString made = path(QStringLiteral("made.Bak"));
    ASSERT_TRUE(Backup::dumpPostgres(TestPg::server(), m_pgDatabase, made).ok);
    const QByteArray dump = readFile(QStringLiteral("made.Bak"));
    // Keeps the cases meaningful: with a tiny dump, the 1,000 bytes of disk room below would be
    // enough and nothing would fail.
    ASSERT_GT(dump.size(), 1000);
    // A Linux pipe holds 65,536 bytes by default, so the extra bytes are fewer than that, exactly
    // that and more. A reader that only notices a blocked pipe would miss the small ones.
    struct Case {
        const char *what;
        QByteArray file;
        qint64 diskRoom = -1;
        QString reason;   // the start of the client's words; empty: kept
    } cases[] = {
        {"sound", dump},
        {"padded with 64 MiB of zeros", dump + QByteArray(64 << 20, '\0'), -1, QStringLiteral("文件在备份数据之后还有多余的内容")},
        // Fewer than the pipe holds, too: every byte after the archive counts.
        {"followed by 1 byte", dump + QByteArray(1, 'g'), -1, QStringLiteral("文件在备份数据之后还有多余的内容")},
        {"followed by 4,000 bytes", dump + QByteArray(4000, 'g'), -1, QStringLiteral("文件在备份数据之后还有多余的内容")},
        {"followed by 65,536 bytes", dump + QByteArray(65536, 'g'), -1, QStringLiteral("文件在备份数据之后还有多余的内容")},
        {"followed by 1 MiB", dump + QByteArray(1 << 20, 'g'), -1, QStringLiteral("文件在备份数据之后还有多余的内容")},
        {"cut short", dump.left(dump.size() / 2), -1, QStringLiteral("pg_restore")},
        {"a full disk", dump, 1000, QStringLiteral("磁盘空间不足：备份目录 ")},
    };
    const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("20240305140709"));
    for (const Case &c : cases) {
        const QString local = path(QStringLiteral("got.Bak"));
        // The announced length is that of the padded or cut file, so the transfer itself is sound
        // and only the check of the content can refuse it.
        const QByteArray payload = payloadOf(c.file);
        // The simulated room is a static setting, where -1 means no limit; it is put back right
        // after the download so that no later case inherits it.
        HostedBackup::setDiskRoom(c.diskRoom);
        FakeServer server([&](QTcpSocket &s) {
            server.record(FakeServer::readLine(s));
            server.servePayload(s, QByteArray::number(payload.size()), payload);
        });
        const Backup::Result r = HostedBackup::download({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("k"), 5000},
                                                        name, local);
        server.join();
        HostedBackup::setDiskRoom(-1);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(r.ok) << c.what << ": " << r.reason.toStdString();
            EXPECT_EQ(readFile(QStringLiteral("got.Bak")), dump);
        } else {
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_TRUE(r.reason.startsWith(c.reason)) << c.what << ": " << r.reason.toStdString();
            EXPECT_FALSE(QFileInfo::exists(local)) << c.what;
        }
        EXPECT_TRUE(QDir(appDir()).entryList({QStringLiteral("got.Bak.part*")}, QDir::Files).isEmpty()) << c.what;
        // The sound case leaves its file; without this the next case would start with one in
        // place.
        QFile::remove(local);
    }
}

TEST_F(PostgresBackup, RestoreKilledAtAnyStepLeavesOldOrNew)
{
    const QString file = path(QStringLiteral("set.Bak"));
    setMarker(QStringLiteral("NEW"));
    ASSERT_TRUE(Backup::dumpPostgres(TestPg::server(), m_pgDatabase, file).ok);
    // Works like the SQLite kill test, but has no "kept" step. The side databases of a killed
    // round stay on the server, so the next restore has to get past them too.
    for (const char *stepName : {"copied", "renamed", "done"}) {
        setMarker(QStringLiteral("OLD"));
        // Needed twice over: the restore refuses a set in use, and a server connection must not be
        // shared with the forked child.
        con().close();
        const std::string at = stepName;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Backup::setStepHook([at](const char *s) {
                if (at == s)
                    ::kill(::getpid(), SIGKILL);
            });
            Backup::restorePostgres(TestPg::server(), m_pgDatabase, file);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // As above, a child that was not signalled means the step was never reported.
        EXPECT_TRUE(WIFSIGNALED(status)) << stepName;
        const QString found = markerNow();
        EXPECT_TRUE(found == QStringLiteral("OLD") || found == QStringLiteral("NEW")) << stepName;
        if (at != "copied")
            EXPECT_EQ(found, QStringLiteral("NEW")) << stepName;
        // Opens the set again for the next round's setMarker; after a kill it also shows that the
        // database still accepts connections.
        ASSERT_NO_THROW(con().open(TestPg::server(m_pgDatabase)));
    }
    // The killed restores had no chance to drop their side databases, so the test drops them.
    con().close();
    TestPg::drop(m_pgDatabase + QStringLiteral("_kept"));
    TestPg::drop(m_pgDatabase + QStringLiteral("_restore"));
}

TEST_F(PostgresBackup, NetworkExitBackupGoesToAFolderOfTheWorkstation)
{
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    G.ServerPath.clear();   // a default server set-up has no backup folder
    // Here the name is the set, "_Dbak" and the stamp, without the "DBK_" in front that a hosted
    // backup has.
    const QString name = m_pgDatabase + QStringLiteral("_Dbak20240305140709.Bak");
    const QString own = path(QStringLiteral("own"));
    const QString blocked = path(QStringLiteral("plain-file"));
    // A folder can't be made below a plain file, whatever the user's rights, so this path fails
    // even for root.
    writeFile(QStringLiteral("plain-file"), "x");
    struct Case {
        QString autoDir;   // the settings' backup folder
        QString file;      // where the dump goes; empty: it fails
    } cases[] = {
        {QString(), path(QStringLiteral("Backup/")) + name},
        {own, own + QLatin1Char('/') + name},
        {blocked + QStringLiteral("/sub"), QString()},
    };
    for (const Case &c : cases) {
        dialogs->clear();
        G.AutoDir = c.autoDir;
        TfrmClose d;
        d.backupNetwork();
        if (c.file.isEmpty()) {
            ASSERT_EQ(dialogs->texts().size(), 1);
            // The single message has to name the folder, so that the user can tell which setting
            // is meant.
            EXPECT_TRUE(dialogs->texts().first().contains(blocked + QStringLiteral("/sub"))) << dialogs->texts().first().toStdString();
            continue;
        }
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Backup::checkDump(c.file).ok) << c.file.toStdString();   // pg_restore --list reads it
    }
    G.AutoDir.clear();
}

// ---------------------------------------------------------------- the hosted backup service

// The set listed in a list database of the test's own, and the service on a free local port.
class HostedService : public PostgresBackup {
protected:
    void SetUp() override
    {
        PostgresBackup::SetUp();
        // A skip or a fatal failure in the base SetUp only ends that function; without this test
        // the rest would run on with no database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Process id and counter keep the names apart between parallel runs and between tests of
        // one run: process 4711's second test gets t_blist_4711_2.
        static int serial = 0;
        listDb = QStringLiteral("t_blist_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        // Has to come before createServerList, which is told no name and would otherwise work on
        // the usual list database.
        ServerConnection::setListDatabaseOverride(listDb);
        ASSERT_NO_THROW(AccountSetFactory::createServerList(TestPg::server()));
        db::Connection list;
        list.open(TestPg::server(listDb));
        // Only a listed set is served, so this row is what makes the fixture's database available.
        list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) VALUES (:n, '', '', '')"),
                  {{":n", m_pgDatabase}});
        folder = path(QStringLiteral("hosted"));
        ASSERT_TRUE(QDir().mkpath(folder));
        port = freePort();
    }
    void TearDown() override
    {
        // The service goes first: its threads use the hooks, the databases and this object, all of
        // which are taken away below.
        stopService();
        HostedBackup::setDumpHook({});
        HostedBackup::setSlotHook({});
        // Still empty when SetUp left early, and then there is nothing to drop.
        if (!listDb.isEmpty())
            TestPg::drop(listDb);
        ServerConnection::setListDatabaseOverride(QString());
        PostgresBackup::TearDown();
    }
    static quint16 freePort()
    {
        // Port 0 lets the system pick a free one; the probe gives it up on return so that the
        // service can bind it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    void startService()
    {
        HostedBackup::Service service;
        service.folder = folder;
        service.port = port;
        service.server = TestPg::server();
        service.key = Key;
        // The settings are copied into the thread, but this callback keeps a pointer to the
        // fixture, so the thread has to be joined before the fixture ends.
        service.stop = [this] { return m_stop.load(); };
        m_service = std::thread([service] { HostedBackup::serve(service); });
        waitForPort();
    }
    void waitForPort()
    {
        // Tries a hundred times with 100 ms between, so a slow start has about ten seconds. It
        // uses nothing but the port, so it serves for a service in a thread and for one in a
        // process of its own.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(100)) {
                // Two empty lines stand where the name and the proof are expected.
                probe.write("\r\n\r\n");   // a refused request: the probe leaves no trace
                probe.waitForBytesWritten(100);
                // Refused, its slot is free again.
                while (probe.waitForReadyRead(2000) || probe.bytesAvailable() > 0)
                    if (probe.readAll().contains("-1 DENIED"))
                        return;
                ADD_FAILURE() << "the service does not refuse an empty request";
                return;
            }
            QTest::qWait(100);
        }
        ADD_FAILURE() << "the service does not listen";
    }
    void stopService()
    {
        // The flag is not cleared again, so a test can start the service once only. Stopping twice
        // does no harm, and TearDown relies on that.
        m_stop = true;
        if (m_service.joinable())
            m_service.join();
    }
    HostedBackup::Client client(int timeoutMs = 5000) const
    {
        return {QStringLiteral("127.0.0.1"), port, Key, timeoutMs};
    }
    // Sends the name and the proof line `keyLine` makes of the connection's challenge (from
    // `from` when given); returns the service's answer to it (after "END").
    using KeyLine = std::function<QByteArray(const QByteArray &challenge)>;
    QByteArray ask(const QByteArray &name, const KeyLine &keyLine, const QHostAddress &from = {})
    {
        QTcpSocket s;
        // Binding before the connect sets the source address the service sees, which is how one
        // machine plays several clients.
        if (!from.isNull())
            s.bind(from);
        s.connectToHost(QHostAddress::LocalHost, port);
        // This text and "no answer" are not numbers, so toLongLong() makes them 0 and the callers'
        // "greater than 0" fails, with the words still there to print.
        if (!s.waitForConnected(3000))
            return "no connection";
        auto line = [&s]() -> QByteArray {
            // Allows 30 seconds because the answer to a good request may have to wait for a dump
            // to be made.
            while (!s.canReadLine())
                if (!s.waitForReadyRead(30000))
                    return "no answer";
            return s.readLine().trimmed();
        };
        const QByteArray greeting = line();
        // A service without a free slot refuses in place of the greeting; that line is then the
        // answer.
        if (!greeting.startsWith("CHALLENGE "))
            return greeting;
        // mid(10) skips "CHALLENGE " with its blank and leaves the challenge alone.
        s.write(name + "\r\n" + keyLine(greeting.mid(10)) + "\r\n");
        s.waitForBytesWritten(3000);
        const QByteArray answer = line();
        s.write("END\r\n");
        s.waitForBytesWritten(1000);
        return answer;
    }
    KeyLine keyLine(const QString &name, const QString &key = Key)
    {
        // Captures copies, so the function can outlive the call and make a new proof for each
        // connection.
        return [name, key](const QByteArray &challenge) { return "KEY " + HostedBackup::proofOf(key, challenge, name); };
    }
    static KeyLine literally(const QByteArray &line)
    {
        // Ignores the challenge, which lets a test send a wrong, malformed or repeated proof line.
        return [line](const QByteArray &) { return line; };
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }
    qint64 folderSize() const
    {
        qint64 n = 0;
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
            n += f.size();
        return n;
    }

    // Holds characters outside ASCII, so both sides have to turn the key into the same bytes.
    static inline const QString Key = QStringLiteral("备份-key-1");
    QString listDb, folder;
    quint16 port = 0;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_service;
};

TEST_F(HostedService, RefusesWhatItMustNotGiveAndAnswersEachRefusal)
{
    // Atomic because the hook is called from the service's threads.
    std::atomic<int> dumps{0};
    HostedBackup::setDumpHook([&](const QString &) { ++dumps; });
    ASSERT_NO_FATAL_FAILURE(startService());
    // A real account set that is merely not in the list, so the refusal can't be put down to a
    // database that doesn't exist.
    const QString unlisted = TestPg::createAccountSet();
    const QString set = m_pgDatabase;
    auto named = [](const QString &s) { return HostedBackup::fileName(s, QStringLiteral("20240305140709")); };
    struct Case {
        const char *what;
        QByteArray name;
        HostedService::KeyLine keyLine;   // empty: the right proof of the name
    } cases[] = {
        {"an unlisted database", named(unlisted).toUtf8(), {}},
        {"postgres", named(QStringLiteral("postgres")).toUtf8(), {}},
        {"template1", named(QStringLiteral("template1")).toUtf8(), {}},
        {"the list database", named(listDb).toUtf8(), {}},
        {"MutilDB", named(QStringLiteral("MutilDB")).toUtf8(), {}},
        {"a wrong key", named(set).toUtf8(), keyLine(named(set), QStringLiteral("guess"))},
        {"no key", named(set).toUtf8(), literally("hello")},
        {"an empty proof", named(set).toUtf8(), literally("KEY ")},
        {"../", "../" + named(set).toUtf8(), {}},
        {"a set named ..", "DBK_.._Dbak20240305140709.Bak", {}},
        {"an absolute path", ("/etc/" + named(set)).toUtf8(), {}},
        {"/etc/passwd", "/etc/passwd", {}},
        {"a NUL byte", "DBK_" + set.toUtf8() + QByteArray(1, '\0') + "x_Dbak20240305140709.Bak", {}},
        {"bad UTF-8", "DBK_\xff\xfe_Dbak20240305140709.Bak", {}},
        {"10 KB name", "DBK_" + QByteArray(10240, 'a') + "_Dbak20240305140709.Bak", {}},
    };
    for (const Case &c : cases) {
        // Where no proof line is given, the right one for the name is sent, so the name alone can
        // be the cause. All refusals read alike and tell the client nothing about which databases
        // exist.
        EXPECT_EQ(ask(c.name, c.keyLine ? c.keyLine : keyLine(QString::fromUtf8(c.name))), QByteArray("-1 DENIED")) << c.what;
    }
    // New stamps do not buy new dumps without the key.
    for (int i = 0; i < 50; ++i) {
        // Nine fixed digits and five counted ones make a valid stamp: 7 gives 20240305100007.
        const QString name = HostedBackup::fileName(set, QStringLiteral("202403051%1").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_EQ(ask(name.toUtf8(), keyLine(name, QStringLiteral("wrong"))), QByteArray("-1 DENIED")) << i;
    }
    EXPECT_EQ(dumps.load(), 0);
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();

    // With the key, 50 new stamps make one dump, and older dumps beyond the kept number go.
    for (const char *old : {"20200101000001", "20200101000002", "20200101000003", "20200101000004"})
        writeFile(QStringLiteral("hosted/") + HostedBackup::fileName(set, QString::fromLatin1(old)), "old");
    // Each request has a valid proof and a new stamp. The first makes the dump and the other 49
    // have to be answered from it.
    for (int i = 0; i < 50; ++i) {
        const QString name = HostedBackup::fileName(set, QStringLiteral("202403052%1").arg(i, 5, 10, QLatin1Char('0')));
        const QByteArray answer = ask(name.toUtf8(), keyLine(name));
        // A good answer is the size in bytes; "-1 DENIED" is not a plain number and converts to 0.
        ASSERT_GT(answer.toLongLong(), 0) << i << ": " << answer.constData();
    }
    EXPECT_EQ(dumps.load(), 1);
    // Four old files and one new dump make five, of which three are kept.
    EXPECT_EQ(files().size(), 3) << files().join(u' ').toStdString();
    EXPECT_TRUE(files().contains(HostedBackup::fileName(set, QStringLiteral("20240305200000"))));
    // The old files hold 3 bytes each, so the folder stays well below three dumps; it would not if
    // later requests had stored copies of their own.
    EXPECT_LT(folderSize(), 3 * QFileInfo(QDir(folder).filePath(HostedBackup::fileName(set, QStringLiteral("20240305200000")))).size());
    TestPg::drop(unlisted);
}

// A request recorded on the wire and sent again later, after the service pruned its dump, is
// refused and makes no dump: the proof holds for its own connection's challenge only.
TEST_F(HostedService, ARecordedRequestSentAgainIsRefusedAndMakesNoDump)
{
    std::atomic<int> dumps{0};
    HostedBackup::setDumpHook([&](const QString &) { ++dumps; });
    ASSERT_NO_FATAL_FAILURE(startService());
    const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("20240305140709"));
    QByteArray recorded;
    const KeyLine honest = keyLine(name);
    // Keeps the proof line while sending it, as someone listening on the line would see it.
    EXPECT_GT(ask(name.toUtf8(), [&](const QByteArray &challenge) { return recorded = honest(challenge); }).toLongLong(), 0);
    EXPECT_FALSE(recorded.contains(Key.toUtf8()));
    ASSERT_EQ(dumps.load(), 1);
    // With the dump gone, a repeated request could be met only by making a new one, which the
    // counter would show.
    for (const QString &f : files())
        QFile::remove(QDir(folder).filePath(f));

    // A new connection brings a new challenge, so the recorded line no longer fits.
    EXPECT_EQ(ask(name.toUtf8(), literally(recorded)), QByteArray("-1 DENIED"));
    EXPECT_EQ(dumps.load(), 1);
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    // The same request with a proof of its own challenge is served.
    EXPECT_GT(ask(name.toUtf8(), honest).toLongLong(), 0);
    EXPECT_EQ(dumps.load(), 2);
}

// Idle connections from one address, renewed as they are dropped, hold no more than that
// address's share of the slots, and only until the time for the proof runs out; clients from
// other addresses are served meanwhile.
TEST_F(HostedService, OneAddressHoldsItsShareOnlyAndOthersAreServed)
{
    std::atomic<int> mostHeld{0};
    // Counted where the slots are given: a client sees its slot's end and the next one's start
    // in no fixed order.
    HostedBackup::setSlotHook([&](const QString &, int held) {
        // Raises the maximum without a lock. When another thread gets in first, the failed
        // exchange loads its value into `most` and the comparison runs again: a thread with 3 that
        // loses to one with 4 sees 4 and stops.
        for (int most = mostHeld; held > most && !mostHeld.compare_exchange_weak(most, held);) {
        }
    });
    ASSERT_NO_FATAL_FAILURE(startService());
    std::atomic<bool> done{false};
    std::atomic<int> holding{0}, busy{0}, cut{0};
    std::vector<std::thread> idle;
    // As many threads as the service has slots in all, so they would fill it completely if the
    // limit per address did not hold.
    for (int i = 0; i < HostedBackup::MaxClients; ++i)
        idle.emplace_back([&] {
            while (!done) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                if (!s.waitForConnected(3000) || !s.waitForReadyRead(3000))
                    continue;
                // No greeting means that the service refused the connection; the short pause keeps
                // the refused threads from spinning.
                if (!s.readLine().startsWith("CHALLENGE ")) {
                    ++busy;
                    QThread::msleep(50);
                    continue;
                }
                ++holding;
                // Without an event loop the socket learns of a disconnect only inside a wait call,
                // so the state is looked at every 200 ms at the latest.
                while (!done && s.state() == QAbstractSocket::ConnectedState)
                    s.waitForReadyRead(200);
                --holding;
                // Counts only connections the service ended; those given up because the test is
                // over add nothing.
                cut += !done;
            }
        });
    QElapsedTimer filling;
    filling.start();
    // Waits for both signs of a full share: enough connections held, and at least one turned away.
    while ((holding.load() < HostedBackup::MaxPerAddress || busy.load() == 0) && filling.elapsed() < 30000)
        QTest::qWait(20);
    EXPECT_EQ(holding.load(), HostedBackup::MaxPerAddress);
    for (const char *other : {"127.0.0.2", "127.0.0.3"}) {
        const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("20240305140709"));
        EXPECT_GT(ask(name.toUtf8(), keyLine(name), QHostAddress(QString::fromLatin1(other))).toLongLong(), 0) << other;
        // Served while the idle share was still held, not after the service cut it.
        EXPECT_EQ(cut.load(), 0) << other;
    }
    QElapsedTimer cutting;
    cutting.start();
    // The service drops an idle client after its request time; the 30 seconds on top only allow
    // for a slow machine.
    while (cut.load() < HostedBackup::MaxPerAddress && cutting.elapsed() < HostedBackup::RequestTimeoutMs + 30000)
        QTest::qWait(200);
    done = true;
    for (std::thread &t : idle)
        t.join();
    stopService();   // no slot is given after this
    EXPECT_EQ(mostHeld.load(), HostedBackup::MaxPerAddress);
    EXPECT_GT(busy.load(), 0);
    EXPECT_GE(cut.load(), HostedBackup::MaxPerAddress);
}

// A file past 2 and 4 GiB, mostly holes, is served whole and received as holes.
TEST_F(HostedService, AThreeGigabyteBackupIsServedWhole)
{
    ASSERT_NO_FATAL_FAILURE(startService());
    const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("20240305140709"));
    // The file is planted under the name that will be asked for, so the service gives out this
    // one.
    const QString served = QDir(folder).filePath(name);
    const qint64 size = 3LL * 1024 * 1024 * 1024 + 12345;
    {
        QFile f(served);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One mark lies 7 bytes past 2 GiB, at 2,147,483,655, where a signed 32-bit offset would
        // fail. The last begins 100 bytes before the end and is 25 long, so the resize adds the
        // final 75 zeros.
        for (const qint64 at : {qint64(0), (qint64(1) << 31) + 7, size - 100}) {
            ASSERT_TRUE(f.seek(at));
            f.write("marks where the bytes are");
        }
        ASSERT_TRUE(f.resize(size));
    }
    // A hash of the content in which zero words weigh nothing, so the holes are skipped.
    auto hash = [](const QString &file) -> quint64 {
        // A raw descriptor, as QFile offers no way to seek to data and holes.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd < 0)
            return 0;
        const off_t end = ::lseek(fd, 0, SEEK_END);
        // Starting from the size makes two files of different length differ even if both are
        // nothing but zeros.
        quint64 h = quint64(end);
        std::vector<quint64> words(1 << 17);
        for (off_t at = 0; at < end;) {
            // Past the last data the call fails, and that ends the loop.
            off_t data = ::lseek(fd, at, SEEK_DATA);
            if (data < 0)
                break;
            // Rounded down to a multiple of 8 so that words are cut at the same places in both
            // files, wherever the file system starts its data.
            data &= ~off_t(7);
            off_t hole = ::lseek(fd, data, SEEK_HOLE);
            if (hole < 0)
                hole = end;
            for (off_t p = data; p < hole;) {
                // Cleared before each read, so the missing bytes of a last, partial word count as
                // zero and not as leftovers.
                std::fill(words.begin(), words.end(), 0);
                const ssize_t n = ::pread(fd, words.data(), std::min<off_t>(hole - p, off_t(words.size() * 8)), p);
                if (n <= 0)
                    break;
                // Rounds up to whole words: 12,345 bytes are 1,544 words, the last holding a
                // single byte.
                for (size_t w = 0; w < size_t((n + 7) / 8); ++w)
                    if (words[w] != 0) {
                        // The word's position goes into the mix, so the same bytes at another
                        // place give another hash. The results are summed, so zero words may be
                        // read or skipped without changing it, and two files may have different
                        // holes.
                        quint64 x = words[w] + 0x9E3779B97F4A7C15ULL * (quint64(p / 8) + w + 1);
                        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
                        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
                        h += x ^ (x >> 31);
                    }
                p += n;
            }
            at = hole;
        }
        ::close(fd);
        return h;
    };
    const quint64 want = hash(served);
    ASSERT_NE(want, quint64(size));   // the marks count
    HostedBackup::Client c = client(30000);
    // The content is no dump and pg_restore would refuse it.
    c.checkDump = false;
    const QString local = path(QStringLiteral("big.Bak"));
    const Backup::Result r = HostedBackup::download(c, name, local);
    const qint64 got = QFileInfo(local).size();
    const quint64 have = hash(local);
    // Both files are removed before anything is asserted, so a failure doesn't leave them in the
    // test's folder; size and hash were taken beforehand.
    QFile::remove(local);
    QFile::remove(served);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(got, size);
    EXPECT_EQ(have, want);
}

// A dump slower than the request time is still served, and a second client for the same set
// meanwhile shares it.
TEST_F(HostedService, ASlowDumpIsServedAndSharedBySimultaneousClients)
{
    std::atomic<int> dumps{0};
    HostedBackup::setDumpHook([&](const QString &) {
        ++dumps;
        // Outlasts the request time by a second, so the limit for sending the proof must not run
        // on while the dump is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(HostedBackup::RequestTimeoutMs + 1000));
    });
    ASSERT_NO_FATAL_FAILURE(startService());
    // Each thread writes its own element and they are read after the joins, so no lock is needed.
    Backup::Result results[2];
    QString locals[2];
    std::vector<std::thread> clients;
    for (int i = 0; i < 2; ++i) {
        // The stamps end in 0 and 1, so the clients ask for different files of the same set and
        // sharing can't come from equal names.
        const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("2024030514070%1").arg(i));
        locals[i] = path(name);
        // Index and name are copied, as the loop changes them while the threads run.
        clients.emplace_back([&, i, name] { results[i] = HostedBackup::download(client(-1), name, locals[i]); });
    }
    for (std::thread &t : clients)
        t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(results[i].ok) << results[i].reason.toStdString();
        EXPECT_TRUE(Backup::checkDump(locals[i]).ok);
    }
    EXPECT_EQ(dumps.load(), 1);
}

// The exit dialog's "备份退出" with the program's defaults (the server's folder written the
// Windows way) against varnel-admin serve-backups, the key set in the server settings.
TEST_F(HostedService, ExitBackupWithTheDefaultsThroughTheRealService)
{
    const db::ConnectParams pg = TestPg::server();
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, where libpq looks for it, and so stays off the
    // command line.
    env.insert(QStringLiteral("PGPASSWORD"), pg.password);
    env.insert(QStringLiteral("VARNEL_BACKUP_KEY"), Key);
    env.insert(QStringLiteral("VARNEL_LIST_DATABASE"), listDb);
    service.setProcessEnvironment(env);
    // The service's error output appears in the test's own, which helps when it doesn't start.
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(binDir() + QStringLiteral("varnel-admin"),
                  {QStringLiteral("serve-backups"), QStringLiteral("--folder"), folder, QStringLiteral("--port"),
                   QString::number(port), QStringLiteral("--host"), pg.host, QStringLiteral("--db-port"),
                   QString::number(pg.port), QStringLiteral("--user"), pg.user});
    ASSERT_TRUE(service.waitForStarted(5000));
    waitForPort();
    // Told no address, it listens on the loopback only.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            // Every IPv4 address of the machine apart from loopback has to be unreachable on this
            // port.
            QTcpSocket outside;
            outside.connectToHost(a, port);
            EXPECT_FALSE(outside.waitForConnected(1000)) << a.toString().toStdString();
        }

    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // The settings hold the key sealed while the service was given it plain, so the backup works
    // only if the client unseals it to the same text.
    writeFile("SysSet.ini", QStringLiteral("[Servercfg]\nLinkFlag=3\nServerIP=127.0.0.1\nBackupPort=%1\nBackupKey=%2\n")
                                .arg(port).arg(Crypto::seal(Key)).toUtf8());
    G.DBType = Globals::Network;
    G.LinkFlag = 3;
    G.ServerIP = QStringLiteral("127.0.0.1");
    G.LoginUserCode = QStringLiteral("admin");
    G.LoginDBName = m_pgDatabase;
    G.AutoDir = G.AppDir + QStringLiteral("Backup");   // the first start's default, not made yet
    ASSERT_FALSE(QFileInfo::exists(G.AutoDir));
    {
        TfrmClose d;
        // The click is handled before the call returns, so the whole download is over by the next
        // line and the service can be ended afterwards.
        QTest::mouseClick(d.btnBackup, Qt::LeftButton);
        EXPECT_TRUE(d.closeFlag());
    }
    service.kill();
    service.waitForFinished(3000);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'|').toStdString();
    const QString local = path(QStringLiteral("Backup/")) + HostedBackup::fileName(m_pgDatabase, QStringLiteral("20240305140709"));
    // The dialog reports nothing on success, so the proof is the file itself: the right name in
    // the default folder, readable as a dump.
    EXPECT_TRUE(Backup::checkDump(local).ok) << local.toStdString();
    Clock::reset();
}

} // namespace
