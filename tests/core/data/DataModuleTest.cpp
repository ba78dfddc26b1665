/*
 * The tests start the data module against a temporary program folder and check which connections
 * open, which message boxes appear and whether the network settings dialog is asked for. Local
 * starts use a copy of the shipped account set; network starts use a settings file written by the
 * test, with a real PostgreSQL server where one is needed. LookupServer plays the web service that
 * turns a user name into a server address. The remaining tests deal with compaction, file
 * permissions, unsuitable files and a locked database.
 */
#include "core/forms/SystemDialogs.h"
#include "core/system/Busy.h"
#include "core/system/Crypto.h"
#include "core/system/IniFile.h"
#include "core/system/OwnerOnly.h"
#include "shell/AccountSetFactory.h"
#include "tests/common/Fixtures.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// A closed loopback port: bound once, then released.
int closedPort()
{
    QTcpServer s;
    // With no port given the system picks a free one. The server object is destroyed on return,
    // which closes the port again.
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// Holds the module under test and points the global dm at it. The network settings dialog is
// replaced by a counter, so a test can tell that it was asked for without a window opening.
class DataModule : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        dm = &m_tdm;
        Tdm::setNetConfigDialog([this] { ++netConfigShown; });
    }
    void TearDown() override
    {
        // The hook captures this fixture and dm points at its member, so both are cleared before
        // the fixture goes away.
        Tdm::setNetConfigDialog(nullptr);
        dm = nullptr;
        AppDirTest::TearDown();
    }
    // Gives the test a working account set of its own under the default name.
    void shipDefaultSet()
    {
        ASSERT_TRUE(QFile::copy(binDir() + "data/TvSale.MDB", path(QStringLiteral("data/默认账套.MDB"))));
        // QFile::copy takes over the source's permissions, which may be read-only, so the copy is
        // made writable.
        QFile::setPermissions(path(QStringLiteral("data/默认账套.MDB")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Writes the settings file with the given server lines and switches the program to network
    // use. LoginDBName gets a placeholder; tests that get as far as an account set put their own
    // name in afterwards.
    void networkSettings(const QString &extra)
    {
        writeFile("SysSet.ini", ("[SysSet]\nDBType=929\nSysTip=1\n[Servercfg]\n" + extra).toUtf8());
        G.DBType = Globals::Network;
        G.LoginDBName = "acct";
    }
    Tdm m_tdm;
    int netConfigShown = 0;
};

TEST_F(DataModule, MissingAccountSetFileEndsStart)
{
    G.LoginDBName = QStringLiteral("默认账套");
    EXPECT_FALSE(dm->DataModuleCreate());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].title, "错误提示");
    EXPECT_EQ(dialogs->prompts[0].text, "账套文件不存在，不能启动应用程序！请您与软件开发商联系。");
    EXPECT_EQ(netConfigShown, 0);
    // A completed start creates this file, so its absence shows that the start stopped early.
    EXPECT_FALSE(QFile::exists(path("SysSet.ini")));   // nothing after the failed step runs
}

TEST_F(DataModule, BadNamesAndFilesThatAreNotDatabasesAreRefusedClearly)
{
    // Each name holds a path separator of one kind or the other, or climbs out of the data folder.
    for (const QString &name : {QStringLiteral("../默认账套"), QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
        G.LoginDBName = name;
        // Messages pile up across passes, so the list is emptied before each start to make the
        // count of one meaningful.
        dialogs->clear();
        EXPECT_FALSE(dm->DataModuleCreate()) << name.toStdString();
        ASSERT_EQ(dialogs->prompts.size(), 1u);
        EXPECT_TRUE(dialogs->prompts[0].text.startsWith("连接系统数据库发生错误，不能启动应用程序，请您重新启动！\n"));
        EXPECT_TRUE(dialogs->prompts[0].text.contains("账套名称"));
    }
    // 34 bytes repeated 200 times make 6800, so there is more than a full SQLite header of 100
    // bytes to read and it is plainly not one.
    writeFile(QStringLiteral("data/坏账套.MDB"), QByteArray("this is not a database, just text\n").repeated(200));
    const QByteArray before = readFile(QStringLiteral("data/坏账套.MDB"));
    G.LoginDBName = QStringLiteral("坏账套");
    dialogs->clear();
    EXPECT_FALSE(dm->DataModuleCreate());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith("连接系统数据库发生错误，不能启动应用程序，请您重新启动！\n"));
    // A refused file must come through unchanged, byte for byte.
    EXPECT_EQ(readFile(QStringLiteral("data/坏账套.MDB")), before);
}

TEST_F(DataModule, SingleUserStartReadsSettingsAndNeverTouchesTheServer)
{
    shipDefaultSet();
    G.LoginDBName = QStringLiteral("默认账套");
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_TRUE(dm->ADOCon.isOpen());
    // A local start waits up to 30 seconds for a command; a network start sets 0.
    EXPECT_EQ(dm->ADOCon.commandTimeout(), 30);
    EXPECT_FALSE(dm->ADOMutilCon.isOpen());
    EXPECT_TRUE(QFile::exists(path("SysSet.ini")));
    EXPECT_EQ(G.HelpFile, appDir() + "Manual.html");
    EXPECT_EQ(netConfigShown, 0);
    EXPECT_TRUE(dialogs->prompts.empty());
}

TEST_F(DataModule, NetworkFailureReportsListDatabaseFirstThenServerSettings)
{
    // Nothing listens on this port, so the connection is refused quickly and the failure is the
    // list database's.
    networkSettings(QStringLiteral("LinkFlag=1\nServerIP=127.0.0.1\nServerPort=%1\n").arg(closedPort()));
    EXPECT_FALSE(dm->DataModuleCreate());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    // The list database's text runs straight into the reason; no line break.
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith("获取账套列表失败，请正确配置服务器信息。"));
    EXPECT_FALSE(dialogs->prompts[0].text.startsWith("获取账套列表失败，请正确配置服务器信息。\n"));
    // Being longer than the fixed sentence shows that the reason was added to it.
    EXPECT_GT(dialogs->prompts[0].text.size(), QString("获取账套列表失败，请正确配置服务器信息。").size());
    EXPECT_EQ(netConfigShown, 1);
    EXPECT_FALSE(dm->ADOCon.isOpen());
}

TEST_F(DataModule, MissingServerPortMeansPort9296)
{
    // ServerPort is left out. The connection fails, and its reason names the port that was tried.
    networkSettings(QStringLiteral("LinkFlag=1\nServerIP=127.0.0.1\n"));
    EXPECT_FALSE(dm->DataModuleCreate());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.contains("9296")) << dialogs->prompts[0].text.toStdString();
}

TEST_F(DataModule, NetworkAccountSetFailureHasLineBreakAndReason)
{
    REQUIRE_PG();
    const db::ConnectParams server = TestPg::server();
    // With the list database in place the first connection works, so the failure falls on the
    // account set.
    ASSERT_NO_THROW(AccountSetFactory::createServerList(server));
    networkSettings(QStringLiteral("LinkFlag=1\nServerIP=%1\nServerPort=%2\nLoginNetName=%3\nPWD=%4\n")
                        .arg(server.host).arg(server.port).arg(server.user, Crypto::seal(server.password)));
    G.LoginDBName = "no_such_account_set_db";
    EXPECT_FALSE(dm->DataModuleCreate());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith("连接到指定账套失败，请正确配置服务器信息。\n"));
    // The list connection was made first and stays open when the account set can't be reached.
    EXPECT_TRUE(dm->ADOMutilCon.isOpen());
    EXPECT_EQ(netConfigShown, 1);
}

TEST_F(DataModule, NetworkStartOpensBothConnectionsWithSealedOrOldPassword)
{
    REQUIRE_PG();
    // A fresh database for this test, dropped again at the end.
    const QString set = TestPg::createAccountSet();
    const db::ConnectParams server = TestPg::server();
    ASSERT_NO_THROW(AccountSetFactory::createServerList(server));
    // A password written by an older version in Base64 still connects.
    for (const QString &pwd : {Crypto::seal(server.password), QString::fromLatin1(server.password.toUtf8().toBase64())}) {
        // The file is written anew in each pass, first with the sealed password and then with the
        // Base64 one.
        networkSettings(QStringLiteral("LinkFlag=1\nServerIP=%1\nServerPort=%2\nLoginNetName=%3\nPWD=%4\n")
                            .arg(server.host).arg(server.port).arg(server.user, pwd));
        G.LoginDBName = set;
        // Compared line by line; the settings file's own writer puts a blank line between sections.
        const QStringList before = QString::fromUtf8(readFile("SysSet.ini")).split('\n', Qt::SkipEmptyParts);
        ASSERT_TRUE(dm->DataModuleCreate()) << dialogs->texts().join("|").toStdString();
        // Written back sealed after the connection worked; every other line as it was.
        const QStringList after = QString::fromUtf8(readFile("SysSet.ini")).split('\n', Qt::SkipEmptyParts);
        // Equal lengths let the two lists be compared by position.
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (!before[i].startsWith("PWD=")) {
                EXPECT_EQ(after[i], before[i]);
                continue;
            }
            // Skips the four characters of PWD= to reach the stored value.
            const QString stored = after[i].mid(4);
            EXPECT_TRUE(Crypto::isSealed(stored)) << stored.toStdString();
            EXPECT_EQ(Crypto::unseal(stored), server.password);
            // In the first pass the text must be exactly the same, not merely unseal to the same
            // password. In the second pass the Base64 text has been replaced by a sealed one.
            if (Crypto::isSealed(pwd))
                EXPECT_EQ(stored, pwd) << "a sealed value is left alone";
        }
        EXPECT_TRUE(dm->ADOCon.isOpen());
        EXPECT_TRUE(dm->ADOMutilCon.isOpen());
        EXPECT_EQ(dm->ADOCon.commandTimeout(), 0);
        EXPECT_EQ(G.ServerPath, "");   // the list's OtherInfo row holds no server folder
        // Closed so that the next pass has to connect with its own password, and so that no
        // session holds the database when it is dropped.
        dm->ADOCon.close();
        dm->ADOMutilCon.close();
    }
    TestPg::drop(set);
}

// A one-shot HTTP server answering the address lookup.
class LookupServer : public QObject {
public:
    explicit LookupServer(QByteArray body) : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            // The request may arrive in several pieces, so each signal adds to what is there and
            // checks again whether it is complete.
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                request += s->readAll();
                // Up to the blank line the headers are still arriving, and the next signal will
                // look again.
                const int headerEnd = request.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                // Header names may come in either case, so the search runs on a lower-case copy,
                // whose positions match the original.
                const int lenPos = request.toLower().indexOf("content-length:");
                // 15 is the length of the name with its colon. From Content-Length: 42 the text up
                // to the line end is cut out, trimmed and read as 42; with no such header the body
                // counts as empty.
                const int len = lenPos < 0 ? 0 : request.mid(lenPos + 15, request.indexOf("\r\n", lenPos) - lenPos - 15).trimmed().toInt();
                // The 4 covers the line ends that close the headers. Replying before the body is
                // in would leave part of it out of request.
                if (request.size() < headerEnd + 4 + len)
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                         + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                s->disconnectFromHost();
            });
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray request;

private:
    QTcpServer m_server;
    QByteArray m_body;
};

TEST_F(DataModule, AddressLookupRequestAndReplies)
{
    // A plain address comes back as it is, with no box. Every other reply gives the
    // invalid-address text and one box. Spaces around a known reply are ignored, but a line break
    // after an address makes it an error, as does an address starting with 0.
    const struct {
        QByteArray reply;
        QString address;
        QString box;
    } cases[] = {
        {"192.168.1.20", "192.168.1.20", {}},
        {QStringLiteral(" 用户名不存在 ").toUtf8(), "无效IP地址", "您的Nimbrel用户名或密码不正确"},
        {QStringLiteral("用户已停用").toUtf8(), "无效IP地址", "您的Nimbrel帐户已停用"},
        {QStringLiteral("帐户失效").toUtf8(), "无效IP地址", "您的Nimbrel帐户已失效或余额不足"},
        {"10.0.0.1\r\n", "无效IP地址", "返回服务器信息错误"},   // an address followed by a line break
        {"0.1.2.3", "无效IP地址", "返回服务器信息错误"},
    };
    for (const auto &c : cases) {
        // A new server for each case, so request holds that case's text alone.
        LookupServer server(c.reply);
        dialogs->clear();
        // The space, & and + all have a meaning in form data. The password must therefore arrive
        // as p%26w%2Bd; an unescaped & would end the field after the p.
        const QString got = dm->LookupServerAddress(server.host(), QStringLiteral("用户 a"), "p&w+d");
        EXPECT_EQ(got, c.address) << c.reply.toStdString();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(dialogs->prompts.empty());
        } else {
            ASSERT_EQ(dialogs->prompts.size(), 1u);
            EXPECT_EQ(dialogs->prompts[0].title, "错误提示");
            EXPECT_EQ(dialogs->prompts[0].text, c.box);
        }
        EXPECT_TRUE(server.request.startsWith("POST /IpMan/getip.asp?strUserName="));
        EXPECT_TRUE(server.request.contains("application/x-www-form-urlencoded"));
        EXPECT_TRUE(server.request.endsWith("strUserPsw=p%26w%2Bd"));
    }
}

TEST_F(DataModule, FailedFirstLookupStopsBeforeTheSecond)
{
    LookupServer server(QStringLiteral("用户已停用").toUtf8());
    // With LinkFlag=2 the server's address comes from the web lookup, which here goes to the local
    // server.
    networkSettings(QStringLiteral("LinkFlag=2\nWEBURL=%1\nWanUser=u\nWanPsw=%2\n").arg(server.host(), Crypto::seal("pw")));
    EXPECT_FALSE(dm->DataModuleCreate());
    const QStringList texts = dialogs->texts();
    // Two boxes: the lookup's own and then the list failure. A second lookup would have brought
    // another one between them.
    ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
    EXPECT_EQ(texts[0], "您的Nimbrel帐户已停用");
    EXPECT_TRUE(texts[1].startsWith("获取账套列表失败，请正确配置服务器信息。"));
    EXPECT_EQ(netConfigShown, 1);
}

TEST_F(DataModule, CompressKeepsTheDataAndReopensTheConnection)
{
    // No account set is open yet, and a missing file gives false without a box.
    EXPECT_FALSE(dm->CompressDB(path("data/none.MDB")));
    EXPECT_TRUE(dialogs->prompts.empty());

    shipDefaultSet();
    G.LoginDBName = QStringLiteral("默认账套");
    ASSERT_NO_THROW(dm->ConnToAccess());
    // The same with a connection open, which must still be open afterwards.
    EXPECT_FALSE(dm->CompressDB(path("data/none.MDB")));
    EXPECT_TRUE(dm->ADOCon.isOpen());

    // A row to find again once the file has been rewritten.
    dm->ADOCon.exec("INSERT INTO ZlCompany (CompanyName) VALUES (:n)", {{":n", QStringLiteral("压缩公司")}});
    const QString file = path(QStringLiteral("data/默认账套.MDB"));
    ASSERT_TRUE(dm->CompressDB(file));
    EXPECT_TRUE(dm->ADOCon.isOpen());
    EXPECT_EQ(dm->ADOCon.scalar("SELECT CompanyName FROM ZlCompany").toString(), QStringLiteral("压缩公司"));
    EXPECT_FALSE(QFile::exists(file + ".compact.tmp"));

    // A file that is not a database is reported and left as it was.
    writeFile("data/junk.MDB", "junk junk junk");
    EXPECT_FALSE(dm->CompressDB(path("data/junk.MDB")));
    EXPECT_EQ(readFile("data/junk.MDB"), "junk junk junk");
    // The list was never cleared, so this one box belongs to the junk file and the earlier calls
    // showed none.
    EXPECT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dm->ADOCon.isOpen());
}

} // namespace

namespace {

TEST_F(DataModule, CompressedBooksStayOwnerOnlyAndLeftoversAreRemoved)
{
    shipDefaultSet();
    const QString file = path(QStringLiteral("data/默认账套.MDB"));
    // The working copy's name comes from the module, and the leftovers written below must match
    // it.
    const QString tmp = Tdm::compactionFileOf(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // What a killed compaction left: a readable copy and its journal.
    writeFile(QStringLiteral("data/默认账套.MDB.compact.tmp"), "stale copy");
    writeFile(QStringLiteral("data/默认账套.MDB.compact.tmp-journal"), "stale journal");
    // Others may read the leftover. Compaction must not reuse the file with these permissions, or
    // the finished books would inherit them.
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    // Under this mask an ordinary new file would be readable by all, 0644, so 0600 can only come
    // from the code itself. The mask belongs to the whole process and is put back before the
    // assertion, which could leave the test early.
    const mode_t old = ::umask(022);
    const bool ok = dm->CompressDB(file);
    ::umask(old);
    ASSERT_TRUE(ok) << dialogs->texts().join("|").toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFile::exists(tmp));
    EXPECT_FALSE(QFile::exists(tmp + "-journal"));

    // A start removes them too.
    writeFile(QStringLiteral("data/默认账套.MDB.compact.tmp"), "stale copy");
    G.LoginDBName = QStringLiteral("默认账套");
    // Opening the set is enough to clear the leftover; no compaction is asked for.
    ASSERT_NO_THROW(dm->ConnToAccess());
    EXPECT_FALSE(QFile::exists(tmp));
}

TEST(OwnerOnlyFiles, CreateIsOwnerOnlyWhateverTheUmaskAndRefusesAnExistingFile)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("beside.MDB");
    // Nothing is masked out, so the mode found afterwards is the one that create asked for.
    const mode_t old = ::umask(0);
    const bool made = OwnerOnly::create(f);
    ::umask(old);
    ASSERT_TRUE(made);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QString why;
    // The file from the first call is still there. The second call must fail and give a reason
    // instead of taking it over.
    EXPECT_FALSE(OwnerOnly::create(f, &why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace

namespace {

TEST_F(DataModule, ReadOnlyBooksAreRefusedAtOnceNamingTheFile)
{
    shipDefaultSet();
    const QString file = path(QStringLiteral("data/默认账套.MDB"));
    const QString folder = path(QStringLiteral("data"));
    G.LoginDBName = QStringLiteral("默认账套");
    // The first case takes away writing on the file, the second on its folder, where SQLite has to
    // create its journal. The folder's word is the longer one, so the message must say that the
    // folder is at fault.
    const struct {
        QString chmodded;
        QFileDevice::Permissions mode;
        QString word;
    } cases[] = {
        {file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, QStringLiteral("只读")},
        {folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner, QStringLiteral("文件夹是只读")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chmodded.toStdString());
        // Kept so that the permissions can be put back before the assertions; otherwise an early
        // exit would leave a folder that can't be cleaned up.
        const QFileDevice::Permissions was = QFile::permissions(c.chmodded);
        ASSERT_TRUE(QFile::setPermissions(c.chmodded, c.mode));
        dialogs->clear();
        EXPECT_FALSE(dm->DataModuleCreate());
        QFile::setPermissions(c.chmodded, was);
        ASSERT_EQ(dialogs->prompts.size(), 1u);
        EXPECT_TRUE(dialogs->prompts[0].text.contains(c.word)) << dialogs->prompts[0].text.toStdString();
        EXPECT_TRUE(dialogs->prompts[0].text.contains(QStringLiteral("默认账套.MDB")));
        EXPECT_FALSE(dm->ADOCon.isOpen());
    }
    dialogs->clear();
    // With the permissions back, the same set opens, so the refusals have left nothing behind.
    EXPECT_TRUE(dm->DataModuleCreate()) << dialogs->texts().join("|").toStdString();
}

TEST_F(DataModule, FilesThatAreNotAccountSetsAreNamed)
{
    // SQLite accepts a file of no length as an empty database, so opening it proves nothing and
    // the tables have to be looked for.
    writeFile(QStringLiteral("data/空文件.MDB"), QByteArray());
    {
        // The block closes the connection before the file is read and compared below.
        db::Connection c;
        writeFile(QStringLiteral("data/别的库.MDB"), QByteArray());
        c.open({db::Engine::SQLite, path(QStringLiteral("data/别的库.MDB"))});
        // A real database, but without the tables of an account set.
        c.exec("CREATE TABLE Other (x INTEGER)");
    }
    writeFile(QStringLiteral("data/坏账套.MDB"), QByteArray("this is not a database, just text\n").repeated(200));
    for (const QString name : {QStringLiteral("空文件"), QStringLiteral("别的库"), QStringLiteral("坏账套")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = readFile("data/" + name + ".MDB");
        G.LoginDBName = name;
        dialogs->clear();
        EXPECT_FALSE(dm->DataModuleCreate());
        ASSERT_EQ(dialogs->prompts.size(), 1u);
        const QString text = dialogs->prompts[0].text;
        EXPECT_TRUE(text.startsWith(TdmText::AccessFailed + "\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(name + ".MDB") && text.contains(QStringLiteral("不是本程序的账套文件")))
            << text.toStdString();
        // The name of the table that was looked for is an internal detail and must not reach the
        // user.
        EXPECT_FALSE(text.contains("ZlCompany")) << text.toStdString();
        EXPECT_EQ(readFile("data/" + name + ".MDB"), before);
    }
}

TEST_F(DataModule, LockedBooksEndTheWaitWithAMessage)
{
    shipDefaultSet();
    const QString file = path(QStringLiteral("data/默认账套.MDB"));
    db::Connection holder;
    holder.open({db::Engine::SQLite, file});
    // Together with the next line this keeps other connections from reading as well as writing
    // until the rollback.
    holder.exec("PRAGMA locking_mode = EXCLUSIVE");
    holder.exec("BEGIN EXCLUSIVE");
    G.LoginDBName = QStringLiteral("默认账套");
    int shown = 0;
    // A presenter that shows nothing, so the notice can be counted without a window.
    struct Counting : BusyNotice::Presenter {
        void setText(const QString &) override {}
    };
    // Each notice that is created adds one to shown.
    BusyNotice::setFactory([&](const QString &) { ++shown; return std::make_unique<Counting>(); });
    // The wait itself is the connection's time-out; a short one keeps the test quick.
    dm->localTimeoutSec = 1;
    QString message;
    // ConnToAccess is called directly, so the error arrives as an exception whose text can be
    // checked.
    try {
        dm->ConnToAccess();
    } catch (const db::DbError &e) {
        message = e.message();
    }
    installSystemDialogs();
    // Releases the file only after the attempt has ended, so the wait had to run out by itself.
    holder.exec("ROLLBACK");
    EXPECT_GE(shown, 1) << "the please-wait window shows while it waits";
    EXPECT_TRUE(message.contains(QStringLiteral("已锁定")) && message.contains(QStringLiteral("默认账套.MDB")))
        << message.toStdString();
}

} // namespace
