/*
 * The tests store codes in real tables, fix the clock and ask for the next code, on SQLite and on
 * PostgreSQL. They pin down which stored codes count towards the maximum, what happens when the
 * serials run out, and how insertWithFreshCode retries when the code's unique index refuses a
 * save. The fixture's store writes the rows that later calls must take into account, so the order
 * of storing and asking matters. The last test runs two threads with their own connections to
 * force both onto the same code.
 */
#include "core/data/BillCodes.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

const QString AutoCodeFailed =
    QStringLiteral("获取自动编码失败，请在【系统管理--参数设置】界面把相关的自动编码选项的勾去掉。");

class BillCodeTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Bill codes contain the date, so a fixed day makes the expected texts constant.
        Clock::set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    }
    // Writes the smallest row that gives the table a code. The table name goes into the SQL text,
    // since names can't be bound, and the code is bound. A refused insert leaves as a DbError
    // before the assertion is reached.
    void store(const QString &table, const QString &code)
    {
        db::Query q(con(), QStringLiteral("INSERT INTO %1 (BillCode, IsSH) VALUES (:code, :no)").arg(table));
        q.bind(":code", code).bind(":no", false);
        ASSERT_EQ(q.exec(), 1) << code.toStdString();
    }
    // Stores a code in CusCode, the column GetAutoCode is asked about.
    void storeCustomerCode(const QString &code)
    {
        db::Query q(con(), QStringLiteral("INSERT INTO YSYFMoney (BillCode, CusCode, IsSH) VALUES (:b, :c, :no)"));
        // The table refuses a BillCode twice, so each row gets its own from the counter:
        // RS.20261215-00001, then 00002 and so on.
        q.bind(":b", QStringLiteral("RS.20261215-%1").arg(++m_advance, 5, 10, QLatin1Char('0')))
            .bind(":c", code).bind(":no", false);
        ASSERT_EQ(q.exec(), 1);
    }
    int m_advance = 0;
};

TEST_P(BillCodeTest, SerialRestartsEachDayAndFollowsTheNumericMaximum)
{
    // Yesterday's larger codes must not carry over into today.
    store("SXCH", "SX.20261214-00050");
    EXPECT_EQ(dm->GetBillCode("SXCH", "BillCode", "SX."), "SX.20261215-00001");

    // Stored out of order, so the answer must come from the largest serial, 99, and not from the
    // last row.
    store("SXCH", "SX.20261215-00001");
    store("SXCH", "SX.20261215-00099");
    store("SXCH", "SX.20261215-00042");
    EXPECT_EQ(dm->GetBillCode("SXCH", "BillCode", "SX."), "SX.20261215-00100");
    // Names are matched without regard to case; the prefix is trimmed.
    EXPECT_EQ(dm->GetBillCode("sxch", "billcode", " SX. "), "SX.20261215-00100");
    // Another prefix in another table is untouched.
    EXPECT_EQ(dm->GetBillCode("SXTH", "BillCode", "ST."), "ST.20261215-00001");
}

TEST_P(BillCodeTest, TwoPrefixesInOneTableKeepSeparateSerials)
{
    // Both prefixes share one column. A maximum taken over the whole column would give 00008 for
    // YS. as well.
    store("ZlInitMoney", "YS.20261215-00004");
    store("ZlInitMoney", "YF.20261215-00007");
    EXPECT_EQ(dm->GetBillCode("ZlInitMoney", "BillCode", "YS."), "YS.20261215-00005");
    EXPECT_EQ(dm->GetBillCode("ZlInitMoney", "BillCode", "YF."), "YF.20261215-00008");
}

TEST_P(BillCodeTest, CodesTypedByHandInAnotherFormAreIgnored)
{
    store("SXCH", "SX.20261215-00003");
    // Each of these breaks the layout: a letter in the serial, six or four digits, a lower-case
    // prefix, or a % or _ that SQL pattern matching treats specially. Had sx.20261215-00500 been
    // counted, the next serial would be 00501 instead of 00004.
    for (const char *odd : {"SX.20261215-0001A", "SX.20261215-000123", "SX.20261215-99999x",
                            "SX.20261215-9999", "sx.20261215-00500", "SX.20261215-%0900", "SX.20261215_00800"})
        store("SXCH", QString::fromLatin1(odd));
    EXPECT_EQ(dm->GetBillCode("SXCH", "BillCode", "SX."), "SX.20261215-00004");
}

TEST_P(BillCodeTest, TheDaysLastSerialIsFollowedByAClearError)
{
    // 99998 still leaves one serial to give out; only the code after 99999 fails.
    store("SPRK", "RK.20261215-99998");
    EXPECT_EQ(dm->GetBillCode("SPRK", "BillCode", "RK."), "RK.20261215-99999");
    store("SPRK", "RK.20261215-99999");
    // Caught by hand because the message is checked as well as the type.
    try {
        dm->GetBillCode("SPRK", "BillCode", "RK.");
        FAIL() << "a sixth digit would break the code's layout";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.message().contains("已用完")) << e.what();
    }
    // The next day starts again.
    Clock::set(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1)));
    EXPECT_EQ(dm->GetBillCode("SPRK", "BillCode", "RK."), "RK.20261216-00001");
}

TEST_P(BillCodeTest, BlankArgumentsGiveNothingAndUnknownNamesAreRefused)
{
    // A blank prefix, table or column gives an empty text, with no exception and no message box.
    EXPECT_EQ(dm->GetBillCode("SXCH", "BillCode", "  "), QString());
    EXPECT_EQ(dm->GetBillCode(" ", "BillCode", "SX."), QString());
    EXPECT_EQ(dm->GetBillCode("SXCH", "", "SX."), QString());
    EXPECT_EQ(dm->GetAutoCode("YSYFMoney", "CusCode", ""), QString());
    // Names reach the SQL only when the schema knows them.
    EXPECT_THROW(dm->GetBillCode("SXCH WHERE 1=1; DROP TABLE SXCH; --", "BillCode", "SX."), db::DbError);
    EXPECT_THROW(dm->GetBillCode("SXCH", "BillCode FROM SXCH --", "SX."), db::DbError);
    EXPECT_TRUE(dialogs->prompts.empty());
    // GetAutoCode reports an unknown table in a message box and returns an empty text, where
    // GetBillCode throws.
    EXPECT_EQ(dm->GetAutoCode("NoSuchTable", "Code", "K"), QString());
    EXPECT_TRUE(dialogs->shown(AutoCodeFailed));
    // The table still exists, and asking for codes has stored nothing in it.
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM SXCH").toInt(), 0);
}

TEST_P(BillCodeTest, AutoCodeTakesTheNumericMaximumOfWellFormedCodes)
{
    // With nothing stored the serial starts at 1.
    EXPECT_EQ(dm->GetAutoCode("YSYFMoney", "CusCode", "K"), "K00001");
    for (int i = 1; i <= 41; ++i)
        storeCustomerCode(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
    // Typed by hand: a letter among the digits, six digits, another letter's codes.
    for (const char *odd : {"K0004X", "K000099", "KA9999", "k00090", "S00077", "K9"})
        storeCustomerCode(QString::fromLatin1(odd));
    EXPECT_EQ(dm->GetAutoCode("YSYFMoney", "CusCode", "K"), "K00042");
    EXPECT_TRUE(dialogs->prompts.empty());
}

TEST_P(BillCodeTest, AutoCodeRunningOutShowsTheMessageAndGivesNothing)
{
    // The largest five-digit serial is taken, so no well-formed code is left.
    storeCustomerCode("K99999");
    EXPECT_EQ(dm->GetAutoCode("YSYFMoney", "CusCode", "K"), QString());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].title, "友情提示");
    EXPECT_EQ(dialogs->prompts[0].text, AutoCodeFailed);
}

TEST_P(BillCodeTest, FreshCodeSaveStoresTheBillAndPassesOtherFailuresOn)
{
    store("CKJH", "JH.20261215-00007");
    db::Transaction t(con());
    // The callback gets the computed code and writes both the header and its line with it, inside
    // the transaction opened above. The code is returned once the callback has succeeded.
    const QString code = BillCodes::insertWithFreshCode(con(), "CKJH", "JH.", [&](const QString &c) {
        store("CKJH", c);
        con().exec("INSERT INTO CKJH_2 (BillCode, SH) VALUES (:c, 1)", {{":c", c}});
    });
    t.commit();
    EXPECT_EQ(code, "JH.20261215-00008");
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM CKJH_2 WHERE BillCode = :c", {{":c", code}}).toInt(), 1);

    // A failure that is not a lost race reaches the caller and leaves nothing behind.
    db::Transaction t2(con());
    // The header is inserted before the bad statement, so the final count of 2, for serials 7 and
    // 8, shows that this header was undone.
    EXPECT_THROW(BillCodes::insertWithFreshCode(con(), "CKJH", "JH.", [&](const QString &c) {
        store("CKJH", c);
        con().exec("INSERT INTO CKJH_2 (NoSuchColumn) VALUES (1)");
    }), db::DbError);
    t2.rollback();
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM CKJH").toInt(), 2);
}

// The code index refused the code, but its bill was deleted again before the look (here:
// undone with the attempt): the next code is tried. A unique index that is not the code's
// reaches the caller at once.
TEST_P(BillCodeTest, ACodeRefusedByItsIndexIsTriedAgainEvenWhenNoLongerStored)
{
    int calls = 0;
    db::Transaction t(con());
    const QString code = BillCodes::insertWithFreshCode(con(), "CKJH", "JH.", [&](const QString &c) {
        store("CKJH", c);
        // The first call stores its code twice. The index refuses the second insert, the undoing
        // removes the first one too, and the second call therefore computes 00001 again.
        if (++calls == 1)
            store("CKJH", c);
    });
    t.commit();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(code, "JH.20261215-00001");
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM CKJH").toInt(), 1);

    calls = 0;
    db::Transaction t2(con());
    EXPECT_THROW(BillCodes::insertWithFreshCode(con(), "CKJH", "JH.", [&](const QString &c) {
        ++calls;
        store("CKJH", c);
        // The second row repeats the stock and goods code, which breaks a unique index of
        // StockInfo and not the bill code's. A retry would not help, so calls must stay at 1.
        for (int i = 0; i < 2; ++i)
            con().exec("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'A', 0)");
    }), db::DbError);
    t2.rollback();
    EXPECT_EQ(calls, 1);
}

// The server ends the session between the code index's refusal and the undoing of the attempt:
// the user hears of the lost session, never the index's own text.
TEST_P(BillCodeTest, ASessionEndedAfterTheIndexRefusedIsToldAsLost)
{
    if (con().isSQLite())
        GTEST_SKIP() << "a server's sessions only";
    // Remembered while the session is alive, so that a second connection can end exactly this one.
    const int pid = con().scalar("SELECT pg_backend_pid()").toInt();
    QString told;
    try {
        db::Transaction t(con());
        BillCodes::insertWithFreshCode(con(), "CKJH", "JH.", [&](const QString &c) {
            store("CKJH", c);
            // The second insert is refused and the session is ended inside the handler. The
            // refusal is then thrown on, so insertWithFreshCode receives it but has to undo the
            // attempt on a dead connection.
            try {
                store("CKJH", c);
            } catch (const db::DbError &) {
                db::Connection admin;
                admin.open(TestPg::server(m_pgDatabase));
                admin.scalar("SELECT pg_terminate_backend(:p)", {{":p", pid}});
                // pg_terminate_backend only sends a signal, so the loop waits until the session
                // has gone from the list, for at most 500 × 10 ms, or 5 seconds.
                for (int i = 0; i < 500 && admin.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :p", {{":p", pid}}).toInt() > 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                throw;
            }
        });
        t.commit();
    } catch (const db::DbError &e) {
        told = e.message();
    }
    EXPECT_TRUE(told.startsWith(QStringLiteral("与数据库服务器的连接已中断"))) << told.toStdString();
    // PostgreSQL's own text for a broken unique index contains this word.
    EXPECT_FALSE(told.contains(QStringLiteral("duplicate"))) << told.toStdString();
    // The next operation makes the session again and finds nothing stored.
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM CKJH").toInt(), 0);
}

TEST_P(BillCodeTest, EveryBillTableRefusesACodeTwice)
{
    for (const char *table : {"CKJHD", "CKJH", "CKTH", "SXCHD", "SXCH", "SXTH", "SPRK", "SPCK", "CKDB",
                              "KCPD", "BOM", "LRCH", "TLRK", "SPZZ", "SPCX", "SXSK", "JHFK", "SRDJ",
                              "ZCDJ", "InBank", "OutBank", "TrunBank", "ZlInitMoney", "YSYFMoney"}) {
        // Stored before the transaction starts, so the refused insert can't take it away.
        store(table, "XX.20261215-00001");
        // A failed statement makes PostgreSQL reject the rest of its transaction, so each table
        // gets its own.
        db::Transaction t(con());
        EXPECT_THROW(store(table, "XX.20261215-00001"), db::DbError) << table;
    }
}

INSTANTIATE_BOTH_ENGINES(BillCodeTest);

// Two workstations computing the same code at the same moment: the second save, refused
// by the unique index, must retry under the next code instead of failing or duplicating.
class BillCodeRace : public AccountSetTest {};

// A inserts 00001 and keeps its transaction open. B can't see that row and computes 00001 too,
// then signals. A commits, B's insert is refused by the index, and its second attempt takes 00002.
// Without the two signals the threads could simply run one after the other and never collide.
TEST_F(BillCodeRace, TwoWorkstationsSavingAtOnceStoreDistinctCodes)
{
    // The test needs two transactions writing at once, which SQLite does not allow.
    REQUIRE_PG();
    usePostgres();
    Clock::set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    // Each thread opens its own connection with these; con() is used again only after both have
    // ended.
    const db::ConnectParams params = TestPg::server(m_pgDatabase);
    using namespace std::chrono_literals;

    // aInserted lets B start, and bHasCode lets A commit.
    std::promise<void> aInserted, bHasCode;
    std::shared_future<void> aInsertedF = aInserted.get_future().share();
    std::shared_future<void> bHasCodeF = bHasCode.get_future().share();
    // Written by the threads and read after the joins, so no lock is needed.
    QString aCode, bFirstCode, bCode, aError, bError;

    auto insertHeader = [](db::Connection &c, const QString &code) {
        db::Query q(c, "INSERT INTO SXCH (BillCode, IsSH) VALUES (:c, :no)");
        q.bind(":c", code).bind(":no", false);
        q.exec();
    };

    std::thread a([&] {
        try {
            db::Connection c;
            c.open(params);
            db::Transaction t(c);
            aCode = BillCodes::insertWithFreshCode(c, "SXCH", "SX.", [&](const QString &code) {
                insertHeader(c, code);
                aInserted.set_value();
                // Hold the transaction open until B has computed its code.
                bHasCodeF.wait_for(30s);
            });
            t.commit();
        } catch (const std::exception &e) {
            aError = QString::fromUtf8(e.what());
        }
    });
    std::thread b([&] {
        try {
            db::Connection c;
            c.open(params);
            if (aInsertedF.wait_for(30s) != std::future_status::ready)
                throw std::runtime_error("A never inserted");
            db::Transaction t(c);
            bCode = BillCodes::insertWithFreshCode(c, "SXCH", "SX.", [&](const QString &code) {
                // A promise can be set only once, so just the first attempt records its code and
                // signals. The second attempt skips this and goes on to insert.
                if (bFirstCode.isEmpty()) {
                    bFirstCode = code;
                    bHasCode.set_value();
                }
                insertHeader(c, code);   // waits for A's commit, then is refused
            });
            t.commit();
        } catch (const std::exception &e) {
            bError = QString::fromUtf8(e.what());
            // If B failed before it had a code, A is still waiting and is let go here. With a code
            // recorded the promise is already set, and setting it again would throw.
            if (bFirstCode.isEmpty())
                bHasCode.set_value();
        }
    });
    a.join();
    b.join();

    EXPECT_EQ(aError, QString());
    EXPECT_EQ(bError, QString());
    EXPECT_EQ(aCode, "SX.20261215-00001");
    EXPECT_EQ(bFirstCode, aCode) << "both must have computed the same code for the race to happen";
    EXPECT_EQ(bCode, "SX.20261215-00002");
    EXPECT_EQ(con().scalar("SELECT COUNT(DISTINCT BillCode) FROM SXCH").toInt(), 2);
    EXPECT_EQ(con().scalar("SELECT COUNT(*) FROM SXCH").toInt(), 2);
}

} // namespace
