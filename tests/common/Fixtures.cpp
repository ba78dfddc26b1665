#include "tests/common/Fixtures.h"
#include "basicdata/InstallPickers.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "core/data/Schema.h"
#include "shell/AccountSetFactory.h"
#include "shell/AllTables.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

QString binDir()
{
    return QStringLiteral(VARNEL_BIN_DIR) + QLatin1Char('/');
}

void typeText(QLineEdit *box, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else
            box->insert(QString(c));
    }
}

namespace TestPg {

bool available() { return !qgetenv("VARNEL_PG_PORT").isEmpty(); }

db::ConnectParams server(const QString &database)
{
    db::ConnectParams p;
    p.engine = db::Engine::PostgreSQL;
    p.host = QString::fromLocal8Bit(qgetenv("VARNEL_PG_HOST"));
    if (p.host.isEmpty())
        p.host = QStringLiteral("127.0.0.1");
    p.port = qgetenv("VARNEL_PG_PORT").toInt();
    p.user = QString::fromLocal8Bit(qgetenv("VARNEL_PG_USER"));
    p.password = QString::fromLocal8Bit(qgetenv("VARNEL_PG_PASSWORD"));
    p.database = database;
    p.connectTimeoutSec = 10;
    return p;
}

namespace {
const QString Template = QStringLiteral("varnel_test_template");
QAtomicInt g_serial;

// Serialises template creation and copies across test processes.
struct ServerLock {
    db::Connection c;
    ServerLock()
    {
        c.open(server());
        c.exec(QStringLiteral("SELECT pg_advisory_lock(872341)"));
    }
    ~ServerLock()
    {
        try { c.exec(QStringLiteral("SELECT pg_advisory_unlock(872341)")); } catch (...) {}
    }
};

// The template carries a stamp of the schema in its comment, so a stale one is rebuilt.
QString schemaStamp()
{
    QStringList all;
    for (const auto &t : Schema::catalog().tables(Schema::Scope::AccountSet))
        all << Schema::createStatements(t, db::Engine::PostgreSQL);
    return QString::number(qHash(all.join(QLatin1Char(';'))), 16);
}

void ensureTemplate(db::Connection &c)
{
    declareAccountSetSchema();
    const QString stamp = schemaStamp();
    const bool exists = c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"),
                                 {{":n", Template}}).toInt() > 0;
    if (exists) {
        const QString comment = c.scalar(QStringLiteral("SELECT shobj_description(oid, 'pg_database') "
                                                        "FROM pg_database WHERE datname = :n"),
                                         {{":n", Template}}).toString();
        if (comment == stamp)
            return;
        c.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(Template));
    }
    c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(Template));
    {
        db::Connection t;
        t.open(server(Template));
        Schema::create(t, Schema::Scope::AccountSet);
    }
    c.exec(QStringLiteral("COMMENT ON DATABASE %1 IS '%2'").arg(Template, stamp));
}
} // namespace

QString createAccountSet()
{
    ServerLock lock;
    ensureTemplate(lock.c);
    const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_serial.fetchAndAddOrdered(1));
    lock.c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    lock.c.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, Template));
    return name;
}

void drop(const QString &database)
{
    if (database.isEmpty())
        return;
    try {
        db::Connection c;
        c.open(server());
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    } catch (...) {
    }
}

} // namespace TestPg

void AppDirTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    const QString dir = m_dir.path() + QLatin1Char('/');
    setExecutableDirOverride(dir);
    G = Globals{};
    G.AppDir = dir;
    QDir().mkpath(dir + QStringLiteral("data"));
    dialogs = std::make_unique<ScriptedDialogs>();
    Clock::reset();
}

void AppDirTest::TearDown()
{
    dialogs.reset();
    Clock::reset();
    setExecutableDirOverride(QString());
}

void AppDirTest::writeFile(const QString &rel, const QByteArray &content)
{
    QFile f(path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
    f.write(content);
}

QByteArray AppDirTest::readFile(const QString &rel) const
{
    QFile f(path(rel));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void AccountSetTest::SetUp()
{
    AppDirTest::SetUp();
    const QString tpl = binDir() + QStringLiteral("data/") + AccountSetFactory::TemplateFile;
    ASSERT_TRUE(QFile::exists(tpl)) << "the build creates " << tpl.toStdString();
    ASSERT_TRUE(QFile::copy(tpl, path(QStringLiteral("data/默认账套.MDB"))));
    QFile::setPermissions(path(QStringLiteral("data/默认账套.MDB")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    G.LoginDBName = QStringLiteral("默认账套");
    m_dm = std::make_unique<Tdm>();
    dm = m_dm.get();
    ASSERT_NO_THROW(dm->ConnToAccess());
    installPickers();
}

void AccountSetTest::usePostgres()
{
    dm->ADOCon.close();
    m_pgDatabase = TestPg::createAccountSet();
    dm->ADOCon.open(TestPg::server(m_pgDatabase));
    G.DBType = Globals::Network;
    G.LoginDBName = m_pgDatabase;
}

void AccountSetTest::TearDown()
{
    Pickers::clear();
    if (m_dm)
        m_dm->ADOCon.close();
    m_dm.reset();
    dm = nullptr;
    TestPg::drop(m_pgDatabase);
    AppDirTest::TearDown();
}

void BothEngines::SetUp()
{
    AccountSetTest::SetUp();
    if (GetParam() == db::Engine::PostgreSQL) {
        REQUIRE_PG();
        usePostgres();
    }
}

void SignedInTest::SetUp()
{
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    G.LoginUserName = QStringLiteral("操作员甲");
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
}

void SignedInTest::TearDown()
{
    Clock::reset();
    BothEngines::TearDown();
}

void PgSignedInTest::SetUp()
{
    AccountSetTest::SetUp();
    REQUIRE_PG();
    usePostgres();
    G.LoginUserName = QStringLiteral("甲");
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
}

void PgSignedInTest::TearDown()
{
    Clock::reset();
    AccountSetTest::TearDown();
}

int PgSignedInTest::together(const Race::Job &first, const Race::Job &second)
{
    return Race::together(TestPg::server(m_pgDatabase), first, second);
}

int PgSignedInTest::all(const std::vector<Race::Job> &jobs) { return Race::all(TestPg::server(m_pgDatabase), jobs); }

std::string engineName(const ::testing::TestParamInfo<db::Engine> &info)
{
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}
