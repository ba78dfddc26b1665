#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"

#include <QDateTime>

namespace {

class Storage : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        con().exec(QStringLiteral("CREATE TABLE TLine (BillCode TEXT, SH INTEGER, SpName TEXT, Qty REAL,"
                                  " Amount %1, IsSH %2, dDate %3)")
                       .arg(con().isSQLite() ? "NUMERIC" : "NUMERIC(19,4)", con().isSQLite() ? "INTEGER" : "BOOLEAN",
                            con().isSQLite() ? "TEXT" : "TIMESTAMP"));
    }
    void insert(const QString &code, int sh, const QString &name, const QString &amount, bool audited,
                const QDateTime &when)
    {
        db::Query q(con(), QStringLiteral("INSERT INTO TLine (BillCode, SH, SpName, Qty, Amount, IsSH, dDate)"
                                          " VALUES (:c, :sh, :n, :q, :a, :s, :d)"));
        db::Money a;
        ASSERT_TRUE(db::Money::parse(amount, &a));
        q.bind(":c", code).bind(":sh", sh).bind(":n", name).bind(":q", 1.5).bind(":a", a).bind(":s", audited).bind(":d", when);
        ASSERT_EQ(q.exec(), 1);
    }
};

TEST_P(Storage, BoundValuesRoundTripAndFieldsIgnoreCase)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 30, 0));
    insert("SX.20261215-00001", 1, QStringLiteral("螺丝 O'Brien \"M6\""), "12.3456", true, when);
    insert("SX.20261215-00001", 2, QStringLiteral("垫片"), "0.0001", false, when.addDays(1));

    db::Query q(con(), QStringLiteral("SELECT * FROM TLine WHERE SpName = :n"));
    q.bind(":n", QStringLiteral("螺丝 O'Brien \"M6\""));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("billcode"), "SX.20261215-00001");
    EXPECT_EQ(q.money("AMOUNT").toString(), "12.3456");
    EXPECT_TRUE(q.toBool("IsSh"));
    EXPECT_EQ(q.dateTime("dDate"), when);
    EXPECT_THROW(q.value("NoSuchField"), db::DbError);

    // Booleans are bound on both engines; a day range is [first, dayAfterLast).
    db::Query drafts(con(), QStringLiteral("SELECT COUNT(*) AS n FROM TLine WHERE IsSH = :no AND dDate >= :a AND dDate < :b"));
    drafts.bind(":no", false).bind(":a", QDate(2026, 12, 16)).bind(":b", QDate(2026, 12, 17));
    drafts.exec();
    ASSERT_TRUE(drafts.next());
    EXPECT_EQ(drafts.toInt("n"), 1);

    // Sums come back as four-place money.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SUM(Amount) FROM TLine"))).toString(), "12.3457");
}

TEST_P(Storage, TransactionRollsBackWholeAndNestedFailureDooms)
{
    {
        db::Transaction t(con());
        insert("A", 1, "x", "1", false, QDateTime::currentDateTime());
    }   // not committed
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), 0);

    con().BeginTrans();
    insert("B", 1, "x", "1", false, QDateTime::currentDateTime());
    con().BeginTrans();
    con().RollbackTrans();          // inner failure
    EXPECT_THROW(con().CommitTrans(), db::DbError);
    EXPECT_FALSE(con().inTransaction());
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), 0);

    EXPECT_THROW(con().exec(QStringLiteral("INSERT INTO NoTable VALUES (1)")), db::DbError);
}

TEST_P(Storage, DataSetNavigatesLocatesAndSorts)
{
    const QDateTime when = QDateTime::currentDateTime();
    insert("C", 3, QStringLiteral("丙"), "3", false, when);
    insert("A", 1, QStringLiteral("甲"), "10", false, when);
    insert("B", 2, QStringLiteral("乙"), "2", false, when);
    db::DataSet ds(&con());
    ds.setCommandText(QStringLiteral("SELECT BillCode, SH, Amount FROM TLine ORDER BY SH"));
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.AsString("billcode"), "A");
    ds.Next();
    ds.Next();
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.AsString("BillCode"), "C");
    ASSERT_TRUE(ds.Locate("BILLCODE", "b", true));
    EXPECT_EQ(ds.AsInteger("SH"), 2);
    EXPECT_FALSE(ds.Locate("BillCode", "Z"));
    EXPECT_EQ(ds.AsInteger("SH"), 2);
    ds.Sort("Amount", true);        // numbers sort as numbers, the current row stays current
    EXPECT_EQ(ds.AsString("BillCode"), "B");
    ds.First();
    EXPECT_EQ(ds.AsString("BillCode"), "A");
}

INSTANTIATE_BOTH_ENGINES(Storage);

} // namespace
