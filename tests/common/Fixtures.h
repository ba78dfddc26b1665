#pragma once
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "platform/db/Connection.h"
#include "tests/common/Printers.h"
#include "tests/common/Race.h"
#include "tests/common/Scripted.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
// A fresh account-set database copied from a template built once from the schema.
QString createAccountSet();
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

// A fresh account set on the data module: the shipped template copied as "默认账套",
// or a fresh PostgreSQL database; dm->ADOCon is open on it.
class AccountSetTest : public AppDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens dm on PostgreSQL instead (call from a test after REQUIRE_PG()).
    void usePostgres();
    db::Connection &con() { return dm->ADOCon; }

    std::unique_ptr<Tdm> m_dm;
    QString m_pgDatabase;
};

// The same cases on both engines: TEST_P bodies start with setEngine().
class BothEngines : public AccountSetTest, public ::testing::WithParamInterface<db::Engine> {
protected:
    void SetUp() override;
};
std::string engineName(const ::testing::TestParamInfo<db::Engine> &info);
#define INSTANTIATE_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL), engineName)

// Bills on both engines, saved by 操作员甲 on the morning of 2024-03-15 (the clock is reset
// after the case). TEST_P bodies start with setEngine().
class SignedInTest : public BothEngines {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Two or more workstations on PostgreSQL alone, signed in as 甲 that morning, each on a
// connection of its own.
class PgSignedInTest : public AccountSetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The two jobs at once (Race::together); returns how many were refused.
    int together(const Race::Job &first, const Race::Job &second);
    // Every job at once (Race::all); returns how many were refused.
    int all(const std::vector<Race::Job> &jobs);
};
