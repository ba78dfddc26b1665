#pragma once
// The fixtures on the whole program's account set.
#include "core/data/Tdm.h"
#include "tests/common/Race.h"
#include "tests/common/Support.h"

namespace TestPg {
// A fresh account-set database copied from a template built once from the schema.
QString createAccountSet();
} // namespace TestPg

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

// An administrator taking rights from the signed-in operator while a page is open: the
// controls of the page opened by menuItem are refused from now on; giveBackRights undoes it.
void takeRights(db::Connection &c, const QString &menuItem, const QStringList &controls);
void giveBackRights(db::Connection &c);
