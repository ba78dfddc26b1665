/*
 * Builds the account sets the tests run on and takes them down again. Every case starts on a copy
 * of the shipped file; the PostgreSQL cases then move the same data module to a database copied
 * from a template, which is made once per schema and reused. The fixtures build on each other's
 * SetUp and TearDown, sharing the globals G and dm and the clock, so each TearDown undoes its own
 * part before calling its base.
 */
#include "tests/common/Fixtures.h"
#include "basicdata/InstallPickers.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/data/Schema.h"
#include "shell/AccountSetFactory.h"
#include "shell/AllTables.h"
#include "shell/OperatorStore.h"

#include <QFile>

namespace TestPg {

namespace {
const QString Template = QStringLiteral("varnel_test_template");

// A stamp of the schema: a template made by an older build is never used.
QString schemaStamp()
{
    QStringList all;
    for (const auto &t : Schema::catalog().tables(Schema::Scope::AccountSet))
        all << Schema::createStatements(t, db::Engine::PostgreSQL);
    return QString::number(qHash(all.join(QLatin1Char(';'))), 16);
}

// The template of this program's schema: programs declaring more (a bill type of their
// own) keep one of their own beside it instead of rebuilding each other's.
QString templateName()
{
    // The tables are declared first because the stamp is taken from the catalogue; without them it
    // would name another template.
    declareAccountSetSchema();
    return Template + QLatin1Char('_') + schemaStamp();
}

void ensureTemplate(db::Connection &c)
{
    const QString name = templateName();
    const bool exists = c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"),
                                 {{":n", name}}).toInt() > 0;
    if (exists) {
        // Marked whole once its schema stands; one left half-made by a killed run is made again.
        const QString comment = c.scalar(QStringLiteral("SELECT shobj_description(oid, 'pg_database') "
                                                        "FROM pg_database WHERE datname = :n"),
                                         {{":n", name}}).toString();
        if (comment == QLatin1String("whole"))
            return;
        c.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    }
    // template0 accepts any encoding, while a copy of the default template could refuse UTF8 on a
    // server set up with another.
    c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    {
        // The block ends this connection before the database serves as a template: PostgreSQL
        // refuses to copy one that has other sessions.
        db::Connection t;
        t.open(server(name));
        Schema::create(t, Schema::Scope::AccountSet);
    }
    // Marked last, so a failure while the tables are made leaves it unmarked and the next call
    // drops it.
    c.exec(QStringLiteral("COMMENT ON DATABASE %1 IS 'whole'").arg(name));
}
} // namespace

QString createAccountSet()
{
    const QString name = freshName();
    createDatabase(name, templateName(), ensureTemplate);
    return name;
}

} // namespace TestPg

void AccountSetTest::SetUp()
{
    AppDirTest::SetUp();
    const QString tpl = binDir() + QStringLiteral("data/") + AccountSetFactory::TemplateFile;
    ASSERT_TRUE(QFile::exists(tpl)) << "the build creates " << tpl.toStdString();
    ASSERT_TRUE(QFile::copy(tpl, path(QStringLiteral("data/默认账套.MDB"))));
    // The copy takes over the permissions of its source, so one made from a read-only template has
    // to be made writable.
    QFile::setPermissions(path(QStringLiteral("data/默认账套.MDB")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    G.LoginDBName = QStringLiteral("默认账套");
    // No sign-in of an earlier case is kept.
    OperatorStore::forgetSignInPassword();
    m_dm = std::make_unique<Tdm>();
    dm = m_dm.get();
    ASSERT_NO_THROW(dm->ConnToAccess());
    installPickers();
}

void AccountSetTest::usePostgres()
{
    // The data module stays and only its connection moves. The name is kept in m_pgDatabase for
    // TearDown to drop.
    dm->ADOCon.close();
    m_pgDatabase = TestPg::createAccountSet();
    dm->ADOCon.open(TestPg::server(m_pgDatabase));
    G.DBType = Globals::Network;
    G.LoginDBName = m_pgDatabase;
}

void AccountSetTest::TearDown()
{
    Pickers::clear();
    // TearDown also runs after a SetUp that failed early, when there may be no data module yet.
    // The connection closes before the drop because PostgreSQL does not drop a database in use
    // unless forced.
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
    // A skip or failed assertion in the base leaves only the base's SetUp, so it has to be asked
    // for here before going on.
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
    // Only the connection parameters are passed: each job opens its own session, and dm->ADOCon
    // takes no part.
    return Race::together(TestPg::server(m_pgDatabase), first, second);
}

int PgSignedInTest::all(const std::vector<Race::Job> &jobs) { return Race::all(TestPg::server(m_pgDatabase), jobs); }

namespace {
// Far above the keys the catalogue gives, so the rows taken stand apart.
constexpr int TakenKeys = 9000000;
} // namespace

void takeRights(db::Connection &c, const QString &menuItem, const QStringList &controls)
{
    // Rows of an earlier call go first, so a second call replaces the rights taken instead of
    // adding the same keys again.
    giveBackRights(c);
    const QString sql = QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, IfForm, CanPop) "
                                       "VALUES (:u, :k, :up, :n, :f, :p)");
    c.exec(sql, {{":u", G.LoginUserCode}, {":k", TakenKeys}, {":up", 0}, {":n", menuItem}, {":f", 1}, {":p", 1}});
    // The page's row has key 9000000 and CanPop 1; its controls hang under it with CanPop 0, two
    // of them as 9000001 and 9000002.
    int k = TakenKeys;
    for (const QString &control : controls)
        c.exec(sql, {{":u", G.LoginUserCode}, {":k", ++k}, {":up", TakenKeys}, {":n", control}, {":f", 0}, {":p", 0}});
}

void giveBackRights(db::Connection &c)
{
    c.exec(QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode = :u AND MainKey >= :k"),
           {{":u", G.LoginUserCode}, {":k", TakenKeys}});
}
