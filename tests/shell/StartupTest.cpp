/*
 * Runs Startup::start() in the fixture's application folder and checks how far it gets. The
 * fixture swaps the screens for counters that return false, so a run ends at the chooser or the
 * login without a window. The outcome, the prompts and the globals G and dm are then compared.
 */
#include "core/text/Formats.h"
#include "shell/Startup.h"
#include "tests/common/Fixtures.h"

#include <QDateEdit>
#include <QFile>
#include <QLocale>

namespace {

class StartupFlow : public AppDirTest {
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        saved = Startup::screens();
        Startup::screens() = {};
        // The lambdas hold this, and screens() outlives the fixture, so TearDown must put the
        // saved hooks back.
        Startup::screens().chooseAccountSet = [this] { ++chooserShown; return false; };
        Startup::screens().login = [this] { ++loginShown; return false; };
    }
    void TearDown() override
    {
        Startup::screens() = saved;
        delete dm;
        dm = nullptr;
        AppDirTest::TearDown();
    }
    Startup::Screens saved;
    int chooserShown = 0;
    int loginShown = 0;
};

TEST_F(StartupFlow, StorageFlagsDecideTheChooser)
{
    // 929 in either key opens the chooser and ends up in MultiDB; otherwise MultiDB is taken as
    // written (17), and without a SysSet section it is 326.
    const struct {
        const char *ini;
        bool chooser;
        int multiDB;
    } cases[] = {
        {"[SysSet]\nDBType=929\nMultiDB=326\n", true, 929},
        {"[SysSet]\nDBType=326\nMultiDB=929\n", true, 929},
        {"[SysSet]\nDBType=500\nMultiDB=17\n", false, 17},
        {"[Other]\nDBType=929\n", false, 326},      // only a section SysSet counts
    };
    for (const auto &c : cases) {
        writeFile("SysSet.ini", c.ini);
        chooserShown = 0;
        const Startup::Outcome out = Startup::start();
        EXPECT_EQ(chooserShown, c.chooser ? 1 : 0) << c.ini;
        EXPECT_EQ(G.MultiDB, c.multiDB) << c.ini;
        if (c.chooser)
            EXPECT_EQ(out, Startup::Outcome::NoAccountSet);
        else
            EXPECT_EQ(G.LoginDBName, QStringLiteral("默认账套"));
        delete dm;
        dm = nullptr;
    }
}

TEST_F(StartupFlow, FailedConnectionShowsOneErrorAndNoLogin)
{
    EXPECT_EQ(Startup::start(), Startup::Outcome::ConnectFailed);
    EXPECT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(loginShown, 0);
}

TEST_F(StartupFlow, DefaultAccountSetReachesTheLogin)
{
    ASSERT_TRUE(QFile::copy(binDir() + "data/TvSale.MDB", path(QStringLiteral("data/默认账套.MDB"))));
    // QFile::copy carries the source's permissions over, so a read-only original would leave a
    // database that cannot be written.
    QFile::setPermissions(path(QStringLiteral("data/默认账套.MDB")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Startup::start(), Startup::Outcome::LoginCancelled);
    EXPECT_EQ(loginShown, 1);
    ASSERT_NE(dm, nullptr);
    EXPECT_TRUE(dm->ADOCon.isOpen());
}

TEST(DisplayFormats, FixedWhateverTheLocale)
{
    // German would give 31.12.2026 and 1.234.567,50, so the checks pass only if apply() overrides
    // the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Formats::apply();
    EXPECT_EQ(Formats::date(QDate(2026, 3, 5)), "2026-03-05");
    EXPECT_EQ(Formats::time(QTime(7, 8, 9)), "07:08:09");
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), "1234567.50");
    EXPECT_EQ(Formats::parseDate("2026-12-31"), QDate(2026, 12, 31));
    EXPECT_FALSE(Formats::parseDate("31.12.2026").isValid());
}

} // namespace
