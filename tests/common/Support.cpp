/*
 * Shared ground for the test programs: start-up, PostgreSQL databases made and dropped on demand,
 * and the fixtures built on them. AppDirTest gives each case its own folder, fresh globals and
 * scripted dialogs; BlankDatabase adds an open connection on top and undoes its steps in reverse.
 * Databases are created under a server-wide advisory lock, so test processes running side by side
 * do not disturb each other's copies.
 */
#include "tests/common/Support.h"
#include "core/forms/Application.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Busy.h"
#include "core/system/Clock.h"
#include "core/text/Formats.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

// The environment is set before the application is constructed, because Qt picks its platform
// plugin there. Values already set from outside are kept. The key folder is a local, so it lasts
// until the tests have run and is then removed.
int runTests(int argc, char **argv, const std::function<void()> &prepare)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sealed secrets of the tests go under a key of their own.
    QTemporaryDir keys;
    if (qEnvironmentVariableIsEmpty("VARNEL_KEY_FILE"))
        qputenv("VARNEL_KEY_FILE", (keys.path() + QStringLiteral("/secret.key")).toLocal8Bit());
    TApplication app(argc, argv);
    Formats::apply();
    installSystemDialogs();
    if (prepare)
        prepare();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

QString binDir()
{
    return QStringLiteral(VARNEL_BIN_DIR) + QLatin1Char('/');
}

// Characters from 0x80 up go in at the cursor without key events, so key handlers see only the
// ASCII part.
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

// Process id plus a counter, as in t_4711_0 and then t_4711_1. Lower-case letters, digits and
// underscores need no quoting, which matters because the name goes into the SQL unquoted.
QString freshName()
{
    static QAtomicInt serial;
    return QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(serial.fetchAndAddOrdered(1));
}

namespace {
// Serialises template creation and copies across test processes.
struct ServerLock {
    db::Connection c;
    ServerLock()
    {
        c.open(server());
        // A session-level lock: it waits until no other session holds the number, and belongs to
        // this connection, so the same connection has to release it.
        c.exec(QStringLiteral("SELECT pg_advisory_lock(872341)"));
    }
    ~ServerLock()
    {
        // An exception must not leave a destructor; the server frees the lock anyway when the
        // session ends.
        try { c.exec(QStringLiteral("SELECT pg_advisory_unlock(872341)")); } catch (...) {}
    }
};
} // namespace

void createDatabase(const QString &name, const QString &templateName,
                    const std::function<void(db::Connection &)> &beforeCopy)
{
    ServerLock lock;
    // Runs under the lock so that a template can be checked and built here without another process
    // doing the same.
    if (beforeCopy)
        beforeCopy(lock.c);
    lock.c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    // template0 accepts an encoding other than that of the default template.
    if (templateName.isEmpty())
        lock.c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    else
        lock.c.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName));
}

// Clean-up that never fails a test: errors are swallowed and an empty name does nothing. FORCE
// ends sessions still connected, which would otherwise block the drop.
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
    // Reset first, then AppDir, or the reset would wipe it. The trailing slash is needed because
    // path() simply joins the two strings.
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

// A failed open marks the test as failed but returns only from this helper, so the caller runs on.
void AppDirTest::writeFile(const QString &rel, const QByteArray &content)
{
    QFile f(path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
    f.write(content);
}

// An unreadable or missing file gives the same empty result as an empty one.
QByteArray AppDirTest::readFile(const QString &rel) const
{
    QFile f(path(rel));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void BlankDatabase::SetUp()
{
    AppDirTest::SetUp();
    if (GetParam() == db::Engine::PostgreSQL) {
        // May return from SetUp() here by skip or failure. TearDown() still runs, with
        // m_pgDatabase empty, so there is nothing to drop.
        REQUIRE_PG();
        m_pgDatabase = TestPg::freshName();
        TestPg::createDatabase(m_pgDatabase);
        m_con.open(TestPg::server(m_pgDatabase));
    } else {
        // An empty file is an empty SQLite database; opening never creates one.
        const QString file = path(QStringLiteral("data/blank.db"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        db::ConnectParams p;
        p.file = file;
        m_con.open(p);
    }
}

void BlankDatabase::TearDown()
{
    // Closed before the database is dropped and before the folder's fixture is taken down.
    m_con.close();
    TestPg::drop(m_pgDatabase);
    AppDirTest::TearDown();
}

std::string engineName(const ::testing::TestParamInfo<db::Engine> &info)
{
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

QuietBusyNotices::QuietBusyNotices(QStringList *seen)
{
    struct Quiet : BusyNotice::Presenter {
        void setText(const QString &) override {}
    };
    // Records the text each notice opens with, not later setText() calls. The list is held by
    // pointer and must outlive this object.
    BusyNotice::setFactory([seen](const QString &text) {
        if (seen)
            *seen << text;
        return std::make_unique<Quiet>();
    });
}

QuietBusyNotices::~QuietBusyNotices() { installSystemDialogs(); }
