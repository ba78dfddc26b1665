#pragma once
#include <QStringList>
// What every test program shares, on the storage layer and the core alone: the program folder,
// the test server, a folder of its own with scripted dialogs, a blank database on either engine.
#include "core/system/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "tests/common/Printers.h"
#include "tests/common/Scripted.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Lists read in chunks read only this many rows at Open while it lives: the rest is left for
// the event loop, as on a long list.
struct SmallFirstScreen {
    explicit SmallFirstScreen(int rows) { db::DataSet::setFirstScreenRows(rows); }
    ~SmallFirstScreen() { db::DataSet::setFirstScreenRows(0); }
    SmallFirstScreen(const SmallFirstScreen &) = delete;
    SmallFirstScreen &operator=(const SmallFirstScreen &) = delete;
};

// The please-wait windows kept from the screen while it lives, their texts kept in `seen`
// when given; the program's own come back after.
class QuietBusyNotices {
public:
    explicit QuietBusyNotices(QStringList *seen = nullptr);
    ~QuietBusyNotices();
    QuietBusyNotices(const QuietBusyNotices &) = delete;
    QuietBusyNotices &operator=(const QuietBusyNotices &) = delete;
};

// Runs the test program's cases headless; `prepare` runs once the application exists.
int runTests(int argc, char **argv, const std::function<void()> &prepare = {});

// The program folder as the build lays it out.
QString binDir();

class QLineEdit;
// Types into a box: keys for ASCII, the text itself for characters no key produces.
void typeText(QLineEdit *box, const QString &text);

// A PostgreSQL server for tests, from VARNEL_PG_HOST/PORT/USER/PASSWORD (scripts/test
// starts one). Under CI a missing server fails the test; elsewhere it is skipped.
namespace TestPg {
bool available();
db::ConnectParams server(const QString &database = QStringLiteral("postgres"));
// A database name of this process, unused so far.
QString freshName();
// Makes `name` (copied from `templateName`, or empty) while holding the server-wide lock
// that serialises such copies across test processes; `beforeCopy` runs under it first.
void createDatabase(const QString &name, const QString &templateName = {},
                    const std::function<void(db::Connection &)> &beforeCopy = {});
void drop(const QString &database);
} // namespace TestPg

#define REQUIRE_PG()                                                                   \
    do {                                                                               \
        if (!TestPg::available()) {                                                    \
            if (!qgetenv("CI").isEmpty())                                              \
                FAIL() << "PostgreSQL is required under CI (VARNEL_PG_* not set)";     \
            GTEST_SKIP() << "no PostgreSQL server (VARNEL_PG_* not set)";              \
        }                                                                              \
    } while (0)

// A program folder of its own: settings file, data folder, the program-wide values reset
// and every modal question scripted.
class AppDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString appDir() const { return G.AppDir; }
    QString path(const QString &rel) const { return G.AppDir + rel; }
    void writeFile(const QString &rel, const QByteArray &content);
    QByteArray readFile(const QString &rel) const;

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

// An empty database on the engine of the parameter: a new SQLite file or a new PostgreSQL
// database, dropped afterwards.
class BlankDatabase : public AppDirTest, public ::testing::WithParamInterface<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    db::Connection &con() { return m_con; }

    db::Connection m_con;
    QString m_pgDatabase;
};

std::string engineName(const ::testing::TestParamInfo<db::Engine> &info);
#define INSTANTIATE_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL), engineName)
