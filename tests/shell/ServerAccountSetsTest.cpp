/*
 * Exercises the creation, listing, choosing and opening of account sets on a live PostgreSQL
 * server. The fixture makes one list database and one listed set per test, points the settings
 * file, the globals and the list override at them, and drops both at the end. Some tests call the
 * factory, the dialogs or the start-up code in this process, while others run varnel-admin as a
 * separate process, optionally killed at a named step, and then inspect what it left on the
 * server. Modal dialogs block their caller, so their handlers must be registered before the call
 * that opens them.
 */
#include "core/system/Crypto.h"
#include "core/data/Schema.h"
#include "core/data/ServerConnection.h"
#include "shell/AccountSetFactory.h"
#include "shell/AccountSets.h"
#include "shell/Startup.h"
#include "shell/TfrmNetConfig.h"
#include "shell/TfrmSelectDB.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

namespace {

// Network mode against the real server: a list database and an account set of the test's
// own (the list's name is injected, so tests never share MutilDB).
class ServerAccountSets : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        REQUIRE_PG();
        // The process id keeps parallel test processes apart and the counter keeps tests within
        // one process apart: the third set-up in process 4711 uses t_list_4711_3 and t_set_4711_3.
        static int serial = 0;
        const QString tag = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        listDb = QStringLiteral("t_list_") + tag;
        setName = QStringLiteral("t_set_") + tag;
        // Must come before the set is created, so that the set is entered in this test's list.
        ServerConnection::setListDatabaseOverride(listDb);
        ASSERT_NO_THROW(AccountSetFactory::createServerAccountSet(TestPg::server(), setName, QStringLiteral("测试账套")));
        writeSettings(TestPg::server().port);
        G.DBType = Globals::Network;
        G.MultiDB = Globals::Network;
        Tdm::setNetConfigDialog(&ShowNetConfig);
    }
    void TearDown() override
    {
        Tdm::setNetConfigDialog({});
        // The data module and the list connection go first, because PostgreSQL refuses a plain
        // DROP DATABASE while sessions are still connected to it.
        delete dm;
        dm = nullptr;
        list.close();
        // The name is still empty when SetUp ended before choosing it, and then there is nothing
        // to drop.
        if (!setName.isEmpty()) {
            TestPg::drop(setName);
            TestPg::drop(listDb);
        }
        ServerConnection::setListDatabaseOverride(QString());
        AppDirTest::TearDown();
    }
    // Tests call this again to replace the whole file, for instance with a closed port or with
    // link flag 3 and a tenant key. User, sealed password and key are filled in by one arg() call,
    // so a percent sign inside one of them is not taken for the next placeholder.
    void writeSettings(int port, int linkFlag = 1, const QString &ukey = {})
    {
        const db::ConnectParams p = TestPg::server();
        writeFile("SysSet.ini", QStringLiteral("[SysSet]\nDBType=929\nMultiDB=326\n[Servercfg]\nLinkFlag=%1\n"
                                               "ServerIP=%2\nServerPort=%3\nLoginNetName=%4\nPWD=%5\nUKEY=%6\n")
                                    .arg(linkFlag).arg(p.host).arg(port).arg(p.user, Crypto::seal(p.password), ukey)
                                    .toUtf8());
    }
    // Opened on first use and then kept for the rest of the test. TearDown closes it before the
    // list database is dropped.
    db::Connection &listConnection()
    {
        if (!list.isOpen())
            list.open(TestPg::server(listDb));
        return list;
    }
    static int rowOf(TfrmSelectDB &f, const QString &name)
    {
        for (int r = 0; r < f.gdDB->rowCount(); ++r)
            if (f.gdDB->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    // Closes the server-settings dialog when it opens, counting it.
    void expectNetConfig()
    {
        // Needs one call per expected dialog, made before the action that opens it. The count adds
        // up over a test unless the test resets it.
        onNextModal<TfrmNetConfig>([this](TfrmNetConfig *d) {
            ++netConfigShown;
            d->reject();
        });
    }

    // varnel-admin as the administrator runs it, on `adminList`; with `killAt` it dies at that
    // step. The exit code, or -1 when it was killed.
    int admin(const QStringList &args, const QString &killAt = {}, QString *err = nullptr)
    {
        const db::ConnectParams s = TestPg::server();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
        env.insert(QStringLiteral("VARNEL_LIST_DATABASE"), adminList.isEmpty() ? listDb : adminList);
        // A value inherited from the surrounding environment would kill runs that are meant to
        // finish.
        env.remove(QStringLiteral("VARNEL_KILL_AT"));
        if (!killAt.isEmpty())
            env.insert(QStringLiteral("VARNEL_KILL_AT"), killAt);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(binDir() + QStringLiteral("varnel-admin"),
                args + QStringList{"--host", s.host, "--port", QString::number(s.port), "--user", s.user});
        EXPECT_TRUE(p.waitForFinished(120000));
        // Overwritten by each run that passes it, so the text holds the messages of the latest run
        // only.
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        // Qt defines the exit code only for a normal exit, so a killed run is mapped to -1, which
        // keeps it distinct from the 1 of a refusal.
        return p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
    }
    // Needed where a name goes into SQL as an identifier and holds a space. Quotes inside the name
    // are not doubled, so the name must contain none.
    static QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
    int listed(const QString &name)
    {
        return listConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable WHERE DBName = :n"),
                                       {{":n", name}}).toInt();
    }

    QString listDb, setName, adminList;
    db::Connection list;
    int netConfigShown = 0;
};

TEST_F(ServerAccountSets, KilledListCreationIsCompletedByTheNextRun)
{
    // A list of its own, because the one from SetUp is already complete. From here on admin()
    // works on this list and not on listDb.
    adminList = listDb + QStringLiteral("_k");
    TestPg::drop(adminList);
    EXPECT_EQ(admin({"create-server-list"}, QStringLiteral("create-server-list:database")), -1);
    // Shows that the kill came after the database was made, so the next run really meets a
    // leftover.
    ASSERT_TRUE(AccountSetFactory::serverDatabaseExists(TestPg::server(), adminList));

    QString err;
    ASSERT_EQ(admin({"create-server-list"}, {}, &err), 0) << err.toStdString();
    {
        db::Connection c;
        c.open(TestPg::server(adminList));
        // No sets yet, and exactly one OtherInfo row: the second run has filled the tables once,
        // not twice.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable")).toInt(), 0);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM OtherInfo")).toInt(), 1);
    }
    // Creating a set in it shows that the completed list is usable, not merely present.
    const QString set = setName + QStringLiteral("_l");
    EXPECT_EQ(admin({"create-server", set}, {}, &err), 0) << err.toStdString();
    TestPg::drop(set);
    TestPg::drop(adminList);
}

TEST_F(ServerAccountSets, KilledSetCreationNeitherBlocksTheNameNorTouchesListedSets)
{
    {
        db::Connection c;
        c.open(TestPg::server(setName));
        // A marker row in the set from SetUp. It is read back near the end, where a rebuilt
        // database would have lost it.
        c.exec("INSERT INTO ZlCompany (CompanyName) VALUES ('listed')");
    }
    const QString set = setName + QStringLiteral("_k");
    // Both kill points must leave the name unlisted, and a plain second run must then finish the
    // job, whether the first one stopped at the database or at the schema step.
    for (const QString step : {QStringLiteral("create-server:database"), QStringLiteral("create-server:schema")}) {
        SCOPED_TRACE(step.toStdString());
        EXPECT_EQ(admin({"create-server", set}, step), -1);
        EXPECT_EQ(listed(set), 0);
        QString err;
        ASSERT_EQ(admin({"create-server", set}, {}, &err), 0) << err.toStdString();
        EXPECT_EQ(listed(set), 1);
        db::Connection c;
        c.open(TestPg::server(set));
        EXPECT_EQ(Schema::storedVersion(c), Schema::Version);
        // Closed before the set is dropped below, as an open session would stand in the way.
        c.close();
        // Made once: a further run refuses the name.
        EXPECT_EQ(admin({"create-server", set}, {}, &err), 1);
        EXPECT_TRUE(err.contains(QStringLiteral("已存在"))) << err.toStdString();
        TestPg::drop(set);
        // Dropping the database leaves its list row behind, and with that row the next step's
        // check for zero entries would fail.
        listConnection().exec(QStringLiteral("DELETE FROM MultiDBTable WHERE DBName = :n"), {{":n", set}});
    }
    // A listed set is refused and left as it was.
    QString err;
    EXPECT_EQ(admin({"create-server", setName}, {}, &err), 1);
    EXPECT_EQ(listed(setName), 1);
    db::Connection c;
    c.open(TestPg::server(setName));
    EXPECT_EQ(c.scalar("SELECT CompanyName FROM ZlCompany WHERE CompanyName = 'listed'").toString(), "listed");
    c.close();

    // An unlisted database holding tables of its own is some other database: refused, kept.
    const QString foreign = setName + QStringLiteral("_f");
    {
        db::Connection m;
        m.open(TestPg::server());
        // The name is spliced in because an identifier cannot be a bound parameter. It is built
        // from letters, digits and underscores only.
        m.exec(QStringLiteral("CREATE DATABASE %1").arg(foreign));
    }
    {
        db::Connection f;
        f.open(TestPg::server(foreign));
        f.exec("CREATE TABLE keep (x INTEGER)");
    }
    EXPECT_EQ(admin({"create-server", foreign}, {}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("已存在"))) << err.toStdString();
    {
        db::Connection f;
        f.open(TestPg::server(foreign));
        // The table was created empty, so the point of this query is that it still exists, not the
        // number.
        EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM keep").toInt(), 0);
    }
    TestPg::drop(foreign);
}

TEST_F(ServerAccountSets, NamesAreTrimmedBeforeTheyAreCheckedMadeListedAndOpened)
{
    // Covers an ordinary space, the ideographic space U+3000 and a tab. Only the ends are trimmed:
    // the last case keeps its inner space, so a tab followed by "name c" becomes "name c".
    const struct {
        QString typed;
        QString made;
    } cases[] = {
        {QStringLiteral(" %1_a ").arg(setName), QStringLiteral("%1_a").arg(setName)},
        {QStringLiteral("\u3000%1_b\u3000").arg(setName), QStringLiteral("%1_b").arg(setName)},
        {QStringLiteral("\t%1 c").arg(setName), QStringLiteral("%1 c").arg(setName)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString err;
        ASSERT_EQ(admin({"create-server", c.typed}, {}, &err), 0) << err.toStdString();
        EXPECT_EQ(listed(c.made), 1);
        // The untrimmed form must appear neither in the list nor on the server, otherwise the list
        // and the database would disagree about the name.
        EXPECT_EQ(listed(c.typed), 0);
        EXPECT_TRUE(AccountSetFactory::serverDatabaseExists(TestPg::server(), c.made));
        EXPECT_FALSE(AccountSetFactory::serverDatabaseExists(TestPg::server(), c.typed));

        // The program opens what the chooser offers.
        G.LoginDBName = c.made;
        Tdm t;
        EXPECT_NO_THROW(t.ConnToMSSQL2000());
        // The session has to end before the drop, and the drop needs the quoted form because of
        // the case with an inner space.
        t.ADOCon.close();
        TestPg::drop(quoted(c.made));
    }
}

TEST_F(ServerAccountSets, ListedSetIsOfferedAndEntered)
{
    TfrmSelectDB f;
    ASSERT_TRUE(f.opened()) << dialogs->texts().join('\n').toStdString();
    // Sets on a server are made by its administrator: only entering is offered.
    EXPECT_FALSE(f.btnLogin->isHidden());
    EXPECT_TRUE(f.btnAdd->isHidden());
    EXPECT_TRUE(f.btnDelete->isHidden());
    EXPECT_TRUE(f.btnModPwd->isHidden());
    const int row = rowOf(f, setName);
    ASSERT_GE(row, 0);
    // Column 2 shows the note that SetUp passed when it created the set.
    EXPECT_EQ(f.gdDB->item(row, 2)->text(), QStringLiteral("测试账套"));
    f.gdDB->setCurrentCell(row, 0);
    QTest::mouseClick(f.btnLogin, Qt::LeftButton);
    EXPECT_TRUE(f.CanLogin);
    EXPECT_EQ(G.LoginDBName, setName);
}

// Start-up in network mode: chooser, data module on the chosen set, login, main window.
TEST_F(ServerAccountSets, StartUpGoesTheWholeWay)
{
    // The screens are shared by the whole process, so they are copied, emptied and put back at the
    // end. In between, only the chooser and a login that accepts at once are filled in.
    const Startup::Screens saved = Startup::screens();
    Startup::screens() = {};
    Startup::screens().chooseAccountSet = &TfrmSelectDB::choose;
    int logins = 0;
    Startup::screens().login = [&] { ++logins; return true; };
    // Registered before start(), which blocks in the chooser until this handler has picked the row
    // and clicked.
    onNextModal<TfrmSelectDB>([this](TfrmSelectDB *f) {
        f->gdDB->setCurrentCell(rowOf(*f, setName), 0);
        QTest::mouseClick(f->btnLogin, Qt::LeftButton);
    });
    EXPECT_EQ(Startup::start(), Startup::Outcome::Running) << dialogs->texts().join('\n').toStdString();
    // The settings file stores 326 for MultiDB, yet the value must be Network once start-up is
    // done.
    EXPECT_EQ(G.MultiDB, Globals::Network);
    EXPECT_EQ(logins, 1);
    ASSERT_NE(dm, nullptr);
    // Two connections with different targets: ADOCon is on the chosen set, ADOMutilCon on the list
    // database.
    EXPECT_EQ(dm->ADOCon.scalar(QStringLiteral("SELECT current_database()")).toString(), setName);
    EXPECT_EQ(dm->ADOMutilCon.scalar(QStringLiteral("SELECT current_database()")).toString(), listDb);
    // The main window that start() left open goes now, before TearDown deletes the data module.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            delete w;
    Startup::screens() = saved;
}

TEST_F(ServerAccountSets, UnreachableListLeadsToTheServerSettings)
{
    QTcpServer probe;   // a port nobody listens on once the probe closes
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read while the probe still listens, since serverPort() returns 0 after close().
    const int closedPort = probe.serverPort();
    probe.close();
    writeSettings(closedPort);

    expectNetConfig();
    EXPECT_FALSE(TfrmSelectDB::choose());
    EXPECT_EQ(netConfigShown, 1);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::Warning);
    EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("系统警告"));
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(AccountSetText::RemoteFailed));
    EXPECT_GT(dialogs->prompts[0].text.size(), AccountSetText::RemoteFailed.size()) << "the reason follows";
    // The engine's English follows the program's words, never on a line of its own.
    for (const QString &line : dialogs->prompts[0].text.split(QLatin1Char('\n')))
        EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; }))
            << line.toStdString();

    // The data module fails the same way after a chooser: its box, then the settings.
    dialogs->clear();
    G.LoginDBName = setName;
    Tdm module;
    expectNetConfig();
    EXPECT_FALSE(module.DataModuleCreate());
    // The counter was not reset, so 2 means one dialog from the chooser and one from the data
    // module. The prompts were cleared, so there is again exactly one.
    EXPECT_EQ(netConfigShown, 2);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(TdmText::MutilFailed));
}

TEST_F(ServerAccountSets, HostedModeListsOnlyTheTenantsSets)
{
    db::Connection &c = listConnection();
    c.exec(QStringLiteral("INSERT INTO ZlCustom (UKEY, CusName) VALUES ('K-1', 'a'), ('K-2', 'b')"));
    // The ids are assigned by the database, so they are looked up by key instead of assumed.
    const int mine = c.scalar(QStringLiteral("SELECT iID FROM ZlCustom WHERE UKEY = 'K-1'")).toInt();
    const int other = c.scalar(QStringLiteral("SELECT iID FROM ZlCustom WHERE UKEY = 'K-2'")).toInt();
    c.exec(QStringLiteral("UPDATE MultiDBTable SET UID = :u WHERE DBName = :n"), {{":u", mine}, {":n", setName}});
    c.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote, UID) VALUES ('别家', '', '', '', :u)"),
           {{":u", other}});

    // With link flag 3 and key K-1 only the set tied to that tenant may show, so the row given to
    // K-2 must be missing and the count is 1.
    writeSettings(TestPg::server().port, 3, QStringLiteral("K-1"));
    {
        TfrmSelectDB f;
        ASSERT_TRUE(f.opened());
        ASSERT_EQ(f.gdDB->rowCount(), 1);
        EXPECT_EQ(f.gdDB->item(0, 0)->text(), setName);
    }

    // A key that would widen the query if spliced in is a key no tenant holds.
    const struct {
        QString ukey;
    } cases[] = {{QStringLiteral("nobody")}, {QStringLiteral("x' OR '1'='1")}};
    for (const auto &k : cases) {
        dialogs->clear();
        // Reset for each key, so that every refusal must open the settings once by itself.
        netConfigShown = 0;
        writeSettings(TestPg::server().port, 3, k.ukey);
        expectNetConfig();
        EXPECT_FALSE(TfrmSelectDB::choose()) << k.ukey.toStdString();
        EXPECT_EQ(dialogs->texts(), QStringList{AccountSetText::EmptyTenantList});
        EXPECT_EQ(netConfigShown, 1);
    }
}

TEST_F(ServerAccountSets, NamesThatCannotBeDatabaseNamesAreRefused)
{
    // The second field is what the error message has to mention. The last name has 23 characters
    // of three UTF-8 bytes each, 69 bytes in all, which exceeds PostgreSQL's limit of 63; 21 such
    // characters would just fit.
    const struct {
        QString name;
        QString word;
    } cases[] = {
        {QStringLiteral("o'brien"), QStringLiteral("'")},
        {QStringLiteral("a/b"), QStringLiteral("/")},
        {QStringLiteral("a..b"), QStringLiteral("..")},
        {QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三"), QStringLiteral("63")},
    };
    for (const auto &c : cases) {
        try {
            AccountSetFactory::createServerAccountSet(TestPg::server(), c.name, QString());
            ADD_FAILURE() << "accepted " << c.name.toStdString();
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(c.word)) << e.message().toStdString();
        }
        // A refused name must not leave a row in the list either.
        EXPECT_EQ(listConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable WHERE DBName = :n"),
                                          {{":n", c.name}}).toInt(), 0);
    }
    // A listed row with such a name (written by hand) cannot be entered.
    listConnection().exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) VALUES ('x/../y', '', '', '')"));
    // Built after the insert, so the handwritten row is among those offered. The refusal then has
    // to come from the login click, with one message and CanLogin still false.
    TfrmSelectDB f;
    ASSERT_TRUE(f.opened());
    f.gdDB->setCurrentCell(rowOf(f, QStringLiteral("x/../y")), 0);
    dialogs->clear();
    QTest::mouseClick(f.btnLogin, Qt::LeftButton);
    EXPECT_FALSE(f.CanLogin);
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.contains(QStringLiteral("账套名称不能包含")));
}

} // namespace
