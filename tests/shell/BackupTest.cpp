#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmLayer.h"
#include "shell/AccountSetFactory.h"
#include "shell/Backup.h"
#include "shell/HostedBackup.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

QString marker(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT BillCode FROM SXCH")).toString();
}

// ---------------------------------------------------------------- single-user files

class SQLiteBackup : public AccountSetTest {
protected:
    QString setFile() const { return G.dataDir() + G.LoginDBName + QStringLiteral(".MDB"); }
    void setMarker(const QString &code)
    {
        con().exec(QStringLiteral("DELETE FROM SXCH"));
        con().exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES (:c)"), {{":c", code}});
    }
    QString markerOf(const QString &file)
    {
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
    EXPECT_EQ(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    setMarker(QStringLiteral("NEW"));
    EXPECT_FALSE(Backup::copySQLite(setFile(), target).ok);
    EXPECT_EQ(markerOf(target), QStringLiteral("OLD"));
    EXPECT_EQ(QDir(appDir()).entryList({QStringLiteral("copy.mdb.part*")}, QDir::Files).size(), 0);
}

TEST_F(SQLiteBackup, BadRestoreFilesAreRefusedAndTheSetStaysAsItWas)
{
    setMarker(QStringLiteral("OLD"));
    QFile whole(setFile());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    QByteArray random(40000, Qt::Uninitialized);
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) & 0xFF);
    writeFile(QStringLiteral("truncated.mdb"), bytes.left(bytes.size() / 2));
    writeFile(QStringLiteral("random.mdb"), random);
    writeFile(QStringLiteral("text.mdb"), "not a database at all\n");
    {
        db::Connection foreign;
        writeFile(QStringLiteral("foreign.mdb"), {});
        foreign.open({db::Engine::SQLite, path(QStringLiteral("foreign.mdb"))});
        foreign.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    }
    ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("data/MultiDB.MDB"), path(QStringLiteral("list.mdb"))));
    for (const char *file : {"truncated.mdb", "random.mdb", "text.mdb", "foreign.mdb", "list.mdb"}) {
        EXPECT_FALSE(Backup::checkSQLiteSet(path(QString::fromLatin1(file))).ok) << file;
        dm->ADOCon.close();
        EXPECT_FALSE(Backup::restoreSQLite(path(QString::fromLatin1(file)), setFile()).ok) << file;
        EXPECT_EQ(markerOf(setFile()), QStringLiteral("OLD")) << file;
    }
    // Through the menu: the reason is named and the connection is open again.
    ASSERT_NO_THROW(dm->ConnToAccess());
    TfrmMain w;
    dialogs->files = {path(QStringLiteral("text.mdb"))};
    w.clickMenuItem(QStringLiteral("mmRest"));
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("数据恢复失败，所选文件不是有效的账套文件：")));
    EXPECT_EQ(marker(con()), QStringLiteral("OLD"));
}

TEST_F(SQLiteBackup, MenuBackupAddsTheExtensionAndRestoreBringsItBack)
{
    setMarker(QStringLiteral("OLD"));
    TfrmMain w;
    dialogs->files = {path(QStringLiteral("Backup/first"))};
    w.clickMenuItem(QStringLiteral("mmBackup"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("已成功备份当前账套。"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Backup/first.mdb"))));
    dialogs->files = {path(QStringLiteral("Backup/first.MDB.bak"))};   // ".mdb" in any case keeps the name
    w.clickMenuItem(QStringLiteral("mmBackup"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Backup/first.MDB.bak"))));
    dialogs->files = {path(QStringLiteral("Backup/first.mdb"))};
    w.clickMenuItem(QStringLiteral("mmBackup"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    ASSERT_TRUE(con().isOpen());

    setMarker(QStringLiteral("NEW"));
    dialogs->files = {path(QStringLiteral("Backup/first.mdb"))};
    w.clickMenuItem(QStringLiteral("mmRest"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("数据恢复成功，请重新启动本软件。"));
    ASSERT_TRUE(con().isOpen());
    EXPECT_EQ(marker(con()), QStringLiteral("OLD"));
    EXPECT_FALSE(QFileInfo::exists(setFile() + QStringLiteral(".kept")));
}

TEST_F(SQLiteBackup, NetworkModeSendsTheUserToTheAdministrator)
{
    G.DBType = Globals::Network;
    TfrmMain w;
    for (const char *item : {"mmBackup", "mmRest", "mmReBuildData"})
        w.clickMenuItem(QString::fromLatin1(item));
    EXPECT_EQ(dialogs->texts(),
              (QStringList{QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中备份帐套信息。"),
                           QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套恢复。"),
                           QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套优化。")}));
}

TEST_F(SQLiteBackup, CompactionAnsweredNoBacksUpInstead)
{
    TfrmMain w;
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
    setMarker(QStringLiteral("NEW"));
    const QString backup = path(QStringLiteral("new.mdb"));
    ASSERT_TRUE(Backup::copySQLite(setFile(), backup).ok);
    for (const char *stepName : {"copied", "kept", "renamed", "done"}) {
        setMarker(QStringLiteral("OLD"));
        dm->ADOCon.close();
        const std::string at = stepName;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Backup::setStepHook([at](const char *s) {
                if (at == s)
                    ::kill(::getpid(), SIGKILL);
            });
            Backup::restoreSQLite(backup, setFile());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << stepName;
        ASSERT_TRUE(Backup::checkSQLiteSet(setFile()).ok) << stepName;
        const QString found = markerOf(setFile());
        EXPECT_TRUE(found == QStringLiteral("OLD") || found == QStringLiteral("NEW")) << stepName;
        if (at == "renamed" || at == "done")
            EXPECT_EQ(found, QStringLiteral("NEW")) << stepName;
        ASSERT_NO_THROW(dm->ConnToAccess());
    }
}

// ---------------------------------------------------------------- exit dialog

class ExitDialog : public AccountSetTest {
protected:
    void SetUp() override
    {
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
    delete layer;
}

TEST_F(ExitDialog, SingleUserBackupIsNamedByTheTimeAndEndsTheRunWhatever)
{
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    G.AutoDir = path(QStringLiteral("auto"));
    ASSERT_TRUE(QDir().mkpath(G.AutoDir));
    EXPECT_TRUE(closeWith("btnBackup"));
    const QString made = path(QStringLiteral("auto/2024-03-05 14_07_09.MDB"));
    EXPECT_TRUE(Backup::checkSQLiteSet(made).ok);
    EXPECT_FALSE(con().isOpen());
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // The same second again: the file exists, the run still ends.
    ASSERT_NO_THROW(dm->ConnToAccess());
    w->show();
    EXPECT_TRUE(closeWith("btnBackup"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。")});

    dialogs->clear();
    G.AutoDir = path(QStringLiteral("missing"));
    w->show();
    EXPECT_TRUE(closeWith("btnBackup"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。")});
}

TEST_F(ExitDialog, HostedBackupOnlyForAdmin)
{
    G.DBType = Globals::Network;
    G.LinkFlag = 3;
    G.LoginUserCode = QStringLiteral("Admin");
    TfrmClose d;
    d.backupHosted();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请使用admin管理员帐号备份。")});
    dialogs->clear();
    G.LoginUserCode = QStringLiteral("admin");
    G.AutoDir = path(QStringLiteral("missing"));
    d.backupHosted();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。")});
}

// ---------------------------------------------------------------- hosted download

// A server that answers one connection in a thread of its own, as `behave` says, and records
// the lines it was sent.
class FakeServer {
public:
    using Behaviour = std::function<void(QTcpSocket &)>;
    explicit FakeServer(Behaviour behave) : m_thread([this, behave] { run(behave); })
    {
        while (m_port == 0)
            std::this_thread::yield();
    }
    ~FakeServer() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    static QByteArray readLine(QTcpSocket &s)
    {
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
            const qint64 at = line.toLongLong();
            s.write(payload.mid(at, 32768));
            s.waitForBytesWritten(3000);
        }
    }

private:
    void run(const Behaviour &behave)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        behave(*s);
        s->waitForDisconnected(3000);
    }

    std::atomic<quint16> m_port{0};
    mutable std::mutex m_mutex;
    QStringList m_lines;
    std::thread m_thread;
};

QByteArray payloadOf(const QByteArray &data, qint64 announced = -1)
{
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

class HostedDownload : public AppDirTest {};

TEST_F(HostedDownload, BadServersLeaveNoFileAndHearEnd)
{
    const QByteArray data(100000, 'x');
    const QByteArray good = payloadOf(data);
    QByteArray badZlib = good;
    badZlib[10] = char(badZlib[10] ^ 0x55);
    struct Case {
        const char *name;
        QByteArray size;
        QByteArray payload;
        bool silent = false;
    } cases[] = {
        {"size not a number", "abc", good},
        {"negative size", "-5", good},
        {"size above 2^31-1", "2147483648", good},
        {"short data", QByteArray::number(good.size() + 100), good},
        {"bad zlib", QByteArray::number(badZlib.size()), badZlib},
        {"wrong length", QByteArray::number(payloadOf(data, 99999).size()), payloadOf(data, 99999)},
        {"zero length", QByteArray::number(payloadOf({}).size()), payloadOf({})},
        {"not a dump", QByteArray::number(good.size()), good},   // inflates fine, pg_restore refuses it
        {"silence", {}, {}, true},
    };
    for (const Case &c : cases) {
        const QString local = path(QStringLiteral("got.Bak"));
        Backup::Result r;
        QStringList heard;
        {
            FakeServer server([&](QTcpSocket &s) {
                if (c.silent) {
                    server.record(FakeServer::readLine(s));
                    server.record(FakeServer::readLine(s));   // "END" after the client's time-out
                    return;
                }
                server.servePayload(s, c.size, c.payload);
            });
            r = HostedBackup::download(QStringLiteral("127.0.0.1"), server.port(),
                                       QStringLiteral("DBK_账套_Dbak20240305140709.Bak"), local, {}, 1000);
            server.join();
            heard = server.lines();
        }
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.reason.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(local)) << c.name;
        ASSERT_FALSE(heard.isEmpty()) << c.name;
        EXPECT_EQ(heard.first(), QStringLiteral("DBK_账套_Dbak20240305140709.Bak")) << c.name;   // sent as UTF-8
        EXPECT_EQ(heard.last(), QStringLiteral("END")) << c.name;
        EXPECT_TRUE(QDir(appDir()).entryList({QStringLiteral("got.Bak.part*")}, QDir::Files).isEmpty()) << c.name;
    }
}

TEST(HostedNames, OnlyTheHostedFormNamesASet)
{
    EXPECT_EQ(HostedBackup::fileName(QStringLiteral("账套"), QStringLiteral("20240305140709")),
              QStringLiteral("DBK_账套_Dbak20240305140709.Bak"));
    EXPECT_EQ(HostedBackup::accountSetOf(QStringLiteral("DBK_账套_Dbak20240305140709.Bak")), QStringLiteral("账套"));
    for (const char *bad : {"DBK_a/b_Dbak20240305140709.Bak", "DBK_.._Dbak20240305140709.Bak", "../x.Bak",
                            "DBK_a_Dbak2024030514070.Bak", "DBK_a\\b_Dbak20240305140709.Bak", "x.Bak"})
        EXPECT_TRUE(HostedBackup::accountSetOf(QString::fromUtf8(bad)).isEmpty()) << bad;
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
    QString markerNow()
    {
        db::Connection c;
        c.open(TestPg::server(m_pgDatabase));
        return marker(c);
    }
    void TearDown() override
    {
        stopService();
        AccountSetTest::TearDown();
    }
    // Starts the hosted backup service on a free local port, serving `folder`.
    void startService(const QString &folder)
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        m_service = std::thread([this, folder] {
            HostedBackup::serve(folder, port, TestPg::server(), [this] { return m_stop.load(); });
        });
        QTest::qWait(200);
    }
    void stopService()
    {
        m_stop = true;
        if (m_service.joinable())
            m_service.join();
    }
    quint16 port = 0;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_service;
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
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(marker(con()), QStringLiteral("NEW"));
    con().close();

    writeFile(QStringLiteral("text.Bak"), "not a dump\n");
    EXPECT_FALSE(Backup::restorePostgres(TestPg::server(), m_pgDatabase, path(QStringLiteral("text.Bak"))).ok);
    EXPECT_EQ(markerNow(), QStringLiteral("NEW"));

    ASSERT_TRUE(Backup::restorePostgres(TestPg::server(), m_pgDatabase, file).ok);
    EXPECT_EQ(markerNow(), QStringLiteral("OLD"));
    EXPECT_FALSE(AccountSetFactory::serverDatabaseExists(TestPg::server(), m_pgDatabase + QStringLiteral("_kept")));
    EXPECT_FALSE(AccountSetFactory::serverDatabaseExists(TestPg::server(), m_pgDatabase + QStringLiteral("_restore")));
}

TEST_F(PostgresBackup, RestoreKilledAtAnyStepLeavesOldOrNew)
{
    const QString file = path(QStringLiteral("set.Bak"));
    setMarker(QStringLiteral("NEW"));
    ASSERT_TRUE(Backup::dumpPostgres(TestPg::server(), m_pgDatabase, file).ok);
    for (const char *stepName : {"copied", "renamed", "done"}) {
        setMarker(QStringLiteral("OLD"));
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
        EXPECT_TRUE(WIFSIGNALED(status)) << stepName;
        const QString found = markerNow();
        EXPECT_TRUE(found == QStringLiteral("OLD") || found == QStringLiteral("NEW")) << stepName;
        if (at != "copied")
            EXPECT_EQ(found, QStringLiteral("NEW")) << stepName;
        ASSERT_NO_THROW(con().open(TestPg::server(m_pgDatabase)));
    }
    con().close();
    TestPg::drop(m_pgDatabase + QStringLiteral("_kept"));
    TestPg::drop(m_pgDatabase + QStringLiteral("_restore"));
}

TEST_F(PostgresBackup, NetworkExitBackupGoesToAFolderOfTheWorkstation)
{
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    G.ServerPath.clear();   // a default server set-up has no backup folder
    const QString name = m_pgDatabase + QStringLiteral("_Dbak20240305140709.Bak");
    const QString own = path(QStringLiteral("own"));
    const QString blocked = path(QStringLiteral("plain-file"));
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
            EXPECT_TRUE(dialogs->texts().first().contains(blocked + QStringLiteral("/sub"))) << dialogs->texts().first().toStdString();
            continue;
        }
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Backup::checkDump(c.file).ok) << c.file.toStdString();   // pg_restore --list reads it
    }
    G.AutoDir.clear();
}

TEST_F(PostgresBackup, HostedExitBackupDownloadsFromTheService)
{
    const QString folder = path(QStringLiteral("hosted"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(startService(folder));
    const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("20240305140709"));
    const QString local = path(name);
    qint64 last = -1, size = -1;
    const Backup::Result r = HostedBackup::download(QStringLiteral("127.0.0.1"), port, name, local,
                                                    [&](qint64 got, qint64 total) { last = got; size = total; });
    // A refused name gets no file.
    const Backup::Result refused = HostedBackup::download(QStringLiteral("127.0.0.1"), port,
                                                          QStringLiteral("../etc/passwd"), path(QStringLiteral("x")), {}, 3000);
    stopService();
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(last, size);
    EXPECT_TRUE(Backup::checkDump(local).ok);
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
}

TEST_F(PostgresBackup, HostedDownloadWaitsForASlowDumpAndServesTwoClientsAtOnce)
{
    const QString folder = path(QStringLiteral("hosted"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each dump takes longer than a client once waited for an answer.
    std::mutex m;
    std::vector<std::pair<qint64, qint64>> dumps;   // (start, end) in ms
    QElapsedTimer clock;
    clock.start();
    HostedBackup::setDumpHook([&](const QString &) {
        const qint64 start = clock.elapsed();
        std::this_thread::sleep_for(std::chrono::seconds(31));
        std::lock_guard<std::mutex> lock(m);
        dumps.emplace_back(start, clock.elapsed());
    });
    ASSERT_NO_FATAL_FAILURE(startService(folder));
    Backup::Result results[2];
    QString locals[2];
    std::vector<std::thread> clients;
    for (int i = 0; i < 2; ++i) {
        const QString name = HostedBackup::fileName(m_pgDatabase, QStringLiteral("2024030514070%1").arg(i));
        locals[i] = path(name);
        clients.emplace_back([&, i, name] {
            results[i] = HostedBackup::download(QStringLiteral("127.0.0.1"), port, name, locals[i]);
        });
    }
    for (std::thread &t : clients)
        t.join();
    stopService();
    HostedBackup::setDumpHook({});
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(results[i].ok) << results[i].reason.toStdString();
        EXPECT_TRUE(Backup::checkDump(locals[i]).ok);
    }
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_LT(std::max(dumps[0].first, dumps[1].first), std::min(dumps[0].second, dumps[1].second))
        << "the second client waited for the first";
}

} // namespace
