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

// The tables declared from the bill descriptions keep the column order the books made before
// have: a transfer stores the leaving warehouse before the receiving one.
TEST_P(SchemaUpgrade, ANewSetStoresTheColumnsInTheOrderOlderSetsHave)
{
    QStringList columns;
    db::Query q(con(), con().isSQLite() ? QStringLiteral("SELECT name FROM pragma_table_info('CKDB') ORDER BY cid")
                                        : QStringLiteral("SELECT column_name FROM information_schema.columns"
                                                         " WHERE lower(table_name) = 'ckdb' ORDER BY ordinal_position"));
    q.exec();
    while (q.next())
        columns << q.value(0).toString().toLower();
    const QStringList tail = columns.mid(columns.indexOf(QStringLiteral("isprint")));
    EXPECT_EQ(tail, (QStringList{"isprint", "outck", "inck", "outckname", "inckname"})) << columns.join(',').toStdString();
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

// A set with views, triggers and columns of its own (a Chinese name, NOT NULL with a default)
// on a table the upgrade gives an auto-number column (rebuilt on SQLite): all are there after
// it as they were, and the rows keep their values.
TEST_P(SchemaUpgrade, OwnViewsTriggersAndColumnsSurviveTheUpgrade)
{
    con().exec("INSERT INTO CKJHD_2 (BillCode, SH, SpCode) VALUES ('DH.1', 1, 'S1')");
    if (con().isSQLite()) {
        QStringList kept;
        db::Query cols(con(), "SELECT name FROM pragma_table_info('CKJHD_2') WHERE lower(name) <> 'id' ORDER BY cid");
        cols.exec();
        while (cols.next())
            kept << cols.value(0).toString();
        con().exec(QStringLiteral("CREATE TABLE CKJHD_2_old AS SELECT %1 FROM CKJHD_2").arg(kept.join(", ")));
        con().exec("DROP TABLE CKJHD_2");
        con().exec("ALTER TABLE CKJHD_2_old RENAME TO CKJHD_2");
    } else {
        con().exec("ALTER TABLE CKJHD_2 DROP COLUMN ID");
    }
    con().exec("ALTER TABLE CKJHD_2 ADD COLUMN \"交货说明\" TEXT NOT NULL DEFAULT '待定'");
    con().exec("ALTER TABLE CKJHD_2 ADD COLUMN Extra INTEGER NOT NULL DEFAULT 7");
    con().exec("CREATE VIEW 订单行 AS SELECT BillCode, \"交货说明\", Extra FROM CKJHD_2");
    con().exec("CREATE VIEW 订单行数 AS SELECT COUNT(*) AS n FROM 订单行");
    if (con().isSQLite())
        con().exec("CREATE TRIGGER 标记 AFTER INSERT ON CKJHD BEGIN "
                   "UPDATE CKJHD_2 SET Extra = 8 WHERE BillCode = NEW.BillCode; END");
    con().exec("UPDATE SchemaInfo SET Version = 1");

    ASSERT_NO_THROW(reopen());

    EXPECT_TRUE(hasColumn("CKJHD_2", "ID"));
    EXPECT_EQ(con().scalar("SELECT \"交货说明\" || '/' || Extra FROM 订单行 WHERE BillCode = 'DH.1'").toString(), "待定/7");
    EXPECT_EQ(con().scalar("SELECT n FROM 订单行数").toInt(), 1);
    // NOT NULL and DEFAULT hold as they did.
    con().exec("INSERT INTO CKJHD_2 (BillCode, SH, SpCode) VALUES ('DH.2', 1, 'S2')");
    EXPECT_EQ(con().scalar("SELECT \"交货说明\" || '/' || Extra FROM CKJHD_2 WHERE BillCode = 'DH.2'").toString(), "待定/7");
    EXPECT_THROW(con().exec("INSERT INTO CKJHD_2 (BillCode, SH, Extra) VALUES ('DH.3', 1, NULL)"), db::DbError);
    if (con().isSQLite()) {
        con().exec("INSERT INTO CKJHD (BillCode) VALUES ('DH.2')");
        EXPECT_EQ(con().scalar("SELECT Extra FROM CKJHD_2 WHERE BillCode = 'DH.2'").toInt(), 8) << "the trigger still fires";
    }
    EXPECT_EQ(Schema::storedVersion(con()), Schema::Version);
}

INSTANTIATE_BOTH_ENGINES(SchemaUpgrade);

// Two workstations opening an old set on the server at once: one upgrades it, the other
// waits and opens it as it is then.
class SchemaUpgradeRace : public PgSignedInTest {};

TEST_F(SchemaUpgradeRace, TwoWorkstationsOpeningAnOldSetBothOpen)
{
    con().exec("ALTER TABLE CKJHD_2 DROP COLUMN ID");
    con().exec("ALTER TABLE ZlSpInfo DROP COLUMN IMCode");
    con().exec("UPDATE SchemaInfo SET Version = 1");
    const Race::Job open = [](db::Connection &c) { Schema::upgrade(c, Schema::Scope::AccountSet); };
    EXPECT_EQ(Race::released(TestPg::server(m_pgDatabase), {open, open, open}), 0);
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM information_schema.columns WHERE lower(table_name) = 'ckjhd_2' "
                           "AND lower(column_name) = 'id' AND table_schema = current_schema()").toInt(), 1);
    EXPECT_EQ(Schema::storedVersion(con()), Schema::Version);
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM SchemaInfo").toInt(), 1);
}

} // namespace
