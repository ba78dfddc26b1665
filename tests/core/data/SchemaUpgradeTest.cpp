#include "core/data/Schema.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"

namespace {

// An account set as the previous build left it: without the stock table, the pinyin column
// and the goods-code index of the purchase lines, at version 1.
class SchemaUpgrade : public BothEngines {
protected:
    void makeOlder()
    {
        con().exec("DROP TABLE StockInfo");
        con().exec("ALTER TABLE ZlSpInfo DROP COLUMN IMCode");
        con().exec("DROP INDEX IX_CKJH_2_SpCode");
        con().exec("UPDATE SchemaInfo SET Version = 1");
    }
    // The program's own open on SQLite; the server set is upgraded by the same routine.
    void reopen()
    {
        if (GetParam() == db::Engine::SQLite)
            dm->ConnToAccess();
        else
            Schema::upgrade(con(), Schema::Scope::AccountSet);
    }
    bool hasColumn(const QString &table, const QString &column)
    {
        try {
            db::Query q(con(), QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(column, table));
            q.exec();
            return true;
        } catch (const db::DbError &) {
            return false;
        }
    }
    bool hasIndex(const QString &name)
    {
        const QString sql = con().isSQLite()
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(:n)"
            : "SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) = lower(:n)";
        return con().scalar(sql, {{":n", name}}).toInt() > 0;
    }
};

TEST_P(SchemaUpgrade, OlderSetGainsWhatItLacksWhenOpened)
{
    con().exec("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('S00001', '螺丝')");
    makeOlder();
    ASSERT_FALSE(hasColumn("ZlSpInfo", "IMCode"));

    ASSERT_NO_THROW(reopen());

    EXPECT_TRUE(hasColumn("StockInfo", "SpLastSXPrice"));
    EXPECT_TRUE(hasColumn("ZlSpInfo", "IMCode"));
    EXPECT_TRUE(hasIndex("IX_CKJH_2_SpCode"));
    EXPECT_TRUE(hasIndex("UX_StockInfo_StockSp"));
    EXPECT_EQ(Schema::storedVersion(con()), Schema::Version);
    EXPECT_EQ(con().scalar("SELECT SpName FROM ZlSpInfo WHERE SpCode = 'S00001'").toString(), "螺丝");
    // A second open finds nothing to do.
    ASSERT_NO_THROW(reopen());
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM SchemaInfo").toInt(), 1);
}

TEST_P(SchemaUpgrade, AFailingStepLeavesTheSetAsItWas)
{
    makeOlder();
    // Two rows for one pair: the unique index of the last prices cannot be made.
    con().exec("DROP INDEX UX_LastPrice_CusSp");
    for (int i = 0; i < 2; ++i)
        con().exec("INSERT INTO LastPrice (CusCode, SpCode) VALUES ('K1', 'S1')");

    EXPECT_THROW(reopen(), db::DbError);

    if (!con().isOpen())
        dm->ADOCon.open(GetParam() == db::Engine::SQLite
                            ? db::ConnectParams{db::Engine::SQLite, path("data/默认账套.MDB")}
                            : TestPg::server(m_pgDatabase));
    EXPECT_FALSE(hasColumn("ZlSpInfo", "IMCode"));
    EXPECT_FALSE(hasColumn("StockInfo", "SpCode"));
    EXPECT_EQ(Schema::storedVersion(con()), 1);
}

INSTANTIATE_BOTH_ENGINES(SchemaUpgrade);

} // namespace
