/*
 * Runs BillPosting against real databases and checks the headers in TSBILL, the lines in TSBILL_2
 * and the stock in StockInfo after it saves, audits, unaudits and removes the sample bill. A bill
 * made by SampleBill::bill goes through save, which returns the code that the other calls take,
 * and audit then posts its lines to stock. Steps that are refused, fail or are killed midway must
 * leave the tables as they were. Two further fixtures set PostgreSQL connections racing for the
 * same bills and goods, and fill up an SQLite file.
 */
#include "core/bill/BillPosting.h"
#include "core/bill/StockStep.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"
#include "tests/common/SampleBill.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <thread>

namespace {

class BillPostingTest : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        if (IsSkipped())
            return;
        SampleBill::install(con());
    }
    void TearDown() override
    {
        SignedInTest::TearDown();
    }
    int count(const QString &sql, const db::Binds &b = {}) { return con().scalar(sql, b).toInt(); }
    // A bill that does not exist gives false just as a draft does, so false alone does not show
    // that the bill is there.
    bool audited(const QString &code)
    {
        db::Query q(con(), QStringLiteral("SELECT IsSH FROM TSBILL WHERE BillCode = :c"));
        q.bind(QStringLiteral(":c"), code).exec();
        return q.next() && q.toBool(QStringLiteral("IsSH"));
    }
};

TEST_P(BillPostingTest, SaveStoresExactlyTheGivenLines)
{
    BillPosting p(SampleBill::def(), con());
    BillData b = SampleBill::bill(1, {{"A", 2, 1.5}, {"B", 3, 2}, {"C", 1, 10}});
    // save also marks b as stored, which is why saving it again below returns the same code
    // instead of drawing a new one.
    const QString code = p.save(b);
    EXPECT_EQ(code, QStringLiteral("TS.20240315-00001"));
    BillData stored = p.load(code);
    ASSERT_EQ(stored.lines.size(), 3u);
    EXPECT_EQ(stored.header.value("OperMan").toString(), QStringLiteral("操作员甲"));
    EXPECT_FALSE(db::variantToBool(stored.header.value("IsSH")));
    // Each stored line holds its own values under the same names.
    const std::pair<const char *, double> own[] = {{"A", 1.5}, {"B", 2}, {"C", 10}};
    for (size_t i = 0; i < 3; ++i) {
        // Equal key sets show that no line lost a column or picked up one from another line.
        EXPECT_EQ(stored.lines[i].keys(), stored.lines[0].keys());
        EXPECT_EQ(stored.lines[i].value("SpCode").toString(), QString::fromLatin1(own[i].first));
        EXPECT_EQ(db::Money::fromVariant(stored.lines[i].value("SpPrice")), db::Money::fromDouble(own[i].second));
    }

    // Line 2 deleted and a price changed in the form: the save leaves just the two.
    b.lines.erase(b.lines.begin() + 1);
    // B was erased just before, so index 0 is still A and index 1 is now C.
    b.lines[0]["SpPrice"] = db::Money::fromDouble(1.75).toVariant();
    EXPECT_EQ(p.save(b), code);
    stored = p.load(code);
    // The second save must drop the stored row of B, not merely write the two lines that remain.
    ASSERT_EQ(stored.lines.size(), 2u);
    // The numbers are not closed up after a deletion: A keeps 1 and C keeps 3.
    EXPECT_EQ(stored.lines[0].value("SH").toInt(), 1);
    EXPECT_EQ(stored.lines[1].value("SH").toInt(), 3);
    EXPECT_EQ(db::Money::fromVariant(stored.lines[0].value("SpPrice")), db::Money::fromDouble(1.75));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL"), 1);
}

TEST_P(BillPostingTest, AuditAndUnauditMoveStockOnceEach)
{
    BillPosting p(SampleBill::def(), con());
    // A stands on two lines, so its stock must collect both: 2 + 1 = 3. B has a fraction, 3.5,
    // which must survive the posting.
    BillData b = SampleBill::bill(2, {{"A", 2, 1}, {"B", 3.5, 1}, {"A", 1, 1}});
    const QString code = p.save(b);
    p.audit(code);
    EXPECT_TRUE(audited(code));
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 2, "A"), 3);
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 2, "B"), 3.5);
    // Besides being refused, a second audit must not post again: the stock of A stays 3 and does
    // not become 6.
    EXPECT_THROW(p.audit(code), BillRefused);
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 2, "A"), 3);
    // An audited bill can be neither saved over nor deleted.
    EXPECT_THROW(p.save(b), BillRefused);
    EXPECT_THROW(p.remove(code), BillRefused);

    // Takes back what the audit posted, 3 of A and 3.5 of B, and leaves a draft; a second call
    // finds nothing to undo and is refused.
    p.unaudit(code);
    EXPECT_FALSE(audited(code));
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 2, "A"), 0);
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 2, "B"), 0);
    EXPECT_THROW(p.unaudit(code), BillRefused);
}

TEST_P(BillPostingTest, RemoveDeletesTheDraftWithItsLines)
{
    BillPosting p(SampleBill::def(), con());
    BillData b = SampleBill::bill(1, {{"A", 1, 1}, {"B", 1, 1}});
    const QString code = p.save(b);
    p.remove(code);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL_2"), 0);
    // With the bill gone, another remove is refused instead of passing as a success.
    EXPECT_THROW(p.remove(code), BillRefused);
}

TEST_P(BillPostingTest, FailureOnTheFiveHundredthLineLeavesNothing)
{
    BillPosting p(SampleBill::def(), con());
    std::vector<std::tuple<QString, double, double>> lines;
    for (int i = 0; i < 600; ++i)
        lines.emplace_back(QStringLiteral("G%1").arg(i), 1, 1);
    BillData b = SampleBill::bill(1, lines);
    // Index 499 is the five-hundredth line. Its unknown column is turned down by the engine, hence
    // DbError and not BillRefused, at a point where much of the bill may already be written.
    b.lines[499].insert(QStringLiteral("NoSuchColumn"), 1);
    EXPECT_THROW(p.save(b), db::DbError);
    // If b kept a code after the rollback, the next attempt would be treated as an edit of a bill
    // that is not stored.
    EXPECT_TRUE(b.isNew());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL_2"), 0);
    EXPECT_FALSE(con().inTransaction());
}

// A run killed after every line is written but before the commit leaves no trace of the bill;
// an edit killed alike leaves the stored bill as it was.
TEST_P(BillPostingTest, SaveKilledBeforeItsCommitLeavesTheBillWholeOrAbsent)
{
    // Runs work in a forked child that is told to die once the lines are written, and returns
    // whether SIGKILL ended it. A child that gets past that point exits with 0, so a kill that
    // never happens gives false and fails the ASSERT_TRUE around the call.
    auto killedSave = [&](const std::function<void(BillPosting &)> &work) {
        const db::ConnectParams params = con().params();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Set after the fork, so it holds in the child alone and the parent's own saves go
            // through.
            qputenv("VARNEL_KILL_AT", "bill-save:lines-written");
            // The child opens a connection of its own; sharing the inherited one would put two
            // processes on the same socket or file.
            db::Connection own;
            own.open(params);
            BillPosting p(SampleBill::def(), own);
            work(p);
            // _Exit runs no destructors or exit handlers, which in the child would work on copies
            // of the parent's connection and test state.
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    std::vector<std::tuple<QString, double, double>> lines;
    for (int i = 0; i < 300; ++i)
        lines.emplace_back(QStringLiteral("G%1").arg(i), 1, 1);
    ASSERT_TRUE(killedSave([&](BillPosting &p) {
        BillData b = SampleBill::bill(1, lines);
        p.save(b);
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL_2"), 0);

    BillPosting p(SampleBill::def(), con());
    BillData stored = SampleBill::bill(1, {{QStringLiteral("A"), 2, 3}, {QStringLiteral("B"), 4, 5}});
    const QString code = p.save(stored);
    ASSERT_TRUE(killedSave([&](BillPosting &own) {
        BillData b = own.load(code);
        // Swaps the two stored lines for 300. If the old rows were deleted or the new ones kept
        // before the commit, the count below would not be 2.
        b.lines = SampleBill::bill(1, lines).lines;
        own.save(b);
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TSBILL_2 WHERE BillCode = :c", {{QStringLiteral(":c"), code}}), 2);
    // The set is still usable after the kills.
    BillData again = p.load(code);
    EXPECT_EQ(again.lines.size(), 2u);
    p.audit(code);
    EXPECT_TRUE(audited(code));
}

TEST_P(BillPostingTest, FailedAuditLeavesStateAndStock)
{
    struct Failing : BillPosting {
        using BillPosting::BillPosting;
        // Refuses from inside the audit, so whatever audit has done by then has to be rolled back.
        void onAudit(const BillData &) override { throw BillRefused(QStringLiteral("拒绝")); }
    } p(SampleBill::def(), con());
    BillData b = SampleBill::bill(1, {{"A", 4, 1}});
    const QString code = p.save(b);
    EXPECT_THROW(p.audit(code), BillRefused);
    EXPECT_FALSE(audited(code));
    // Goods without stock may read as NaN or 0, and both are accepted; the next check shows that
    // not even an empty stock row was left.
    EXPECT_TRUE(std::isnan(SampleBill::stock(con(), 1, "A")) || SampleBill::stock(con(), 1, "A") == 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StockInfo"), 0);
}

TEST_P(BillPostingTest, CostRuleSeesTheLockedRow)
{
    BillDef def = SampleBill::def();
    def.stockLegs[0].cost = StockLeg::Adding;
    std::vector<double> seen;
    // The first argument is the quantity on hand. The second line must see 2, the result of the
    // first line within the same audit, and not the 0 from before it.
    setCostRule(StockLeg::Adding, [&](double q, db::Money c, double, db::Money a, db::Money) {
        seen.push_back(q);
        return q == 0 ? a : c;
    });
    BillPosting p(def, con());
    BillData b = SampleBill::bill(1, {{"A", 2, 3}, {"A", 1, 5}});
    p.audit(p.save(b));
    // An empty function takes the rule out again. Left in place, it would write to seen after this
    // test has ended.
    setCostRule(StockLeg::Adding, {});
    EXPECT_EQ(seen, (std::vector<double>{0, 2}));
    // On the empty row the rule returns its fourth argument, which leaves 2 × 3 = 6; on the second
    // line it returns its second and so keeps the cost. Hence 6, not 6 + 5 = 11.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SpMoney FROM StockInfo"))),
              db::Money::fromInt(6));
}

// A quantity or cost that would leave the money range refuses the audit naming the goods and
// leaves the stock as it was; so does one the book already holds beyond it.
TEST_P(BillPostingTest, StockNeverPassesTheMoneyRange)
{
    BillDef def = SampleBill::def();
    def.stockLegs[0].cost = StockLeg::Adding;
    BillPosting p(def, con());
    // 60000000000 of A is accepted once. The first case below posts as much again, and the sum of
    // 120000000000 is refused.
    BillData first = SampleBill::bill(1, {{"A", 60000000000, 1}, {"B", 1, 1}});
    p.audit(p.save(first));
    // arrange prepares the stock before the bill is audited. The cases run in order on the same
    // row of A, and the last two overwrite its values with ones already beyond the range.
    struct Case {
        const char *what;
        std::function<void()> arrange;
        std::vector<std::tuple<QString, double, double>> lines;
    } cases[] = {
        {"quantity", [] {}, {{"B", 1, 1}, {"A", 60000000000, 1}}},
        {"stored quantity", [&] { con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 5e14 WHERE SpCode = 'A'")); },
         {{"A", 1, 1}}},
        {"stored cost", [&] { con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 1, SpMoney = 5e14 WHERE SpCode = 'A'")); },
         {{"A", 1, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Quantity and cost are joined into one text, so a single comparison shows that neither
        // has changed.
        const QString before = con().scalar(QStringLiteral("SELECT SpCount || '/' || SpMoney FROM StockInfo WHERE SpCode = 'A'")).toString();
        BillData b = SampleBill::bill(1, c.lines);
        const QString code = p.save(b);
        try {
            p.audit(code);
            ADD_FAILURE() << "audited";
        } catch (const db::DbError &e) {
            // The message has to name A, the goods that went over, even where B is the first line.
            EXPECT_EQ(e.message(), QStringLiteral("商品A的库存数量或成本超出范围，本次操作未执行。"));
        }
        EXPECT_FALSE(audited(code));
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT SpCount || '/' || SpMoney FROM StockInfo WHERE SpCode = 'A'")).toString(), before);
        // In the first case B comes before A and may already have been raised to 2 when A is
        // refused; it must be back at 1.
        EXPECT_EQ(SampleBill::stock(con(), 1, "B"), 1);
        // The refused bill is still a draft, so it can be removed and does not stay for the next
        // case.
        p.remove(code);
    }
}

TEST_P(BillPostingTest, AuditSendsAsManyStatementsForAHundredLinesAsForTen)
{
    // SQLite runs in the process, with nothing to wait for: there a kept statement per stock
    // row is the cheaper way.
    if (con().isSQLite())
        GTEST_SKIP() << "no round trips on SQLite";
    BillPosting p(SampleBill::def(), con());
    // Audits and unaudits one new bill and returns the round trips of each. The goods codes
    // contain the bill's number, B4-0 for example, so every bill meets goods without stock and the
    // counts can be compared.
    auto statements = [&](int lines, int bill) {
        std::vector<std::tuple<QString, double, double>> l;
        for (int i = 0; i < lines; ++i)
            l.emplace_back(QStringLiteral("B%1-%2").arg(bill).arg(i), 1, 1);
        BillData b = SampleBill::bill(1, l);
        const QString code = p.save(b);
        const quint64 before = con().roundTrips();
        p.audit(code);
        const quint64 audit = con().roundTrips() - before;
        p.unaudit(code);
        return std::pair{audit, con().roundTrips() - before - audit};
    };
    // Run twice, a statement is kept prepared by the connection: counted from the third.
    for (int bill = 0; bill < 4; ++bill)
        statements(bill < 2 ? 10 : 100, bill);
    // Bills 0 to 3 have run both sizes twice, so bills 4 and 5 are measured with the statements
    // prepared. Equal pairs mean the cost does not grow with the number of lines.
    EXPECT_EQ(statements(10, 4), statements(100, 5));
}

INSTANTIATE_BOTH_ENGINES(BillPostingTest);

// Two workstations at once, each on a connection of its own.
class BillConcurrencyTest : public PgSignedInTest {
protected:
    void SetUp() override
    {
        PgSignedInTest::SetUp();
        // A failed ASSERT in the base SetUp, like a skip, returns from that function alone, so
        // both are checked before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        SampleBill::install(con());
    }
    // Runs each job on its own connection at once; returns how many were refused.
    int race(const std::vector<std::function<void(BillPosting &)>> &jobs)
    {
        std::vector<Race::Job> onConnections;
        for (const auto &job : jobs)
            onConnections.push_back([job](db::Connection &c) {
                // Each job gets a BillPosting on the connection it was handed, so nothing is
                // shared but the database.
                BillPosting p(SampleBill::def(), c);
                job(p);
            });
        return Race::released(TestPg::server(m_pgDatabase), onConnections);
    }
};

TEST_F(BillConcurrencyTest, OneDraftAuditedTwiceAtOncePostsOnce)
{
    BillPosting p(SampleBill::def(), con());
    BillData b = SampleBill::bill(1, {{"A", 5, 1}});
    const QString code = p.save(b);
    auto audit = [code](BillPosting &q) { q.audit(code); };
    // One audit must win and the other be refused; a stock of 10 instead of 5 would mean that both
    // posted.
    EXPECT_EQ(race({audit, audit}), 1);
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 1, "A"), 5);
}

TEST_F(BillConcurrencyTest, CrossedGoodsAuditedAtOnceBothPost)
{
    BillPosting p(SampleBill::def(), con());
    // The two bills name A and B in opposite order. Locking stock rows in line order could leave
    // each audit waiting for the other, so neither may be refused. One race can miss the overlap,
    // hence five rounds.
    for (int round = 0; round < 5; ++round) {
        BillData ab = SampleBill::bill(1, {{"A", 1, 1}, {"B", 1, 1}});
        BillData ba = SampleBill::bill(1, {{"B", 2, 1}, {"A", 2, 1}});
        const QString c1 = p.save(ab), c2 = p.save(ba);
        EXPECT_EQ(race({[c1](BillPosting &q) { q.audit(c1); }, [c2](BillPosting &q) { q.audit(c2); }}), 0);
    }
    // Each round adds 1 + 2 = 3 to both goods, so five rounds give 15.
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 1, "A"), 15);
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 1, "B"), 15);
}

TEST_F(BillConcurrencyTest, AuditAgainstDeleteOneWins)
{
    BillPosting p(SampleBill::def(), con());
    BillData b = SampleBill::bill(1, {{"A", 3, 1}});
    const QString code = p.save(b);
    // Whichever comes second is refused, since an audited bill cannot be removed and a removed one
    // cannot be audited.
    EXPECT_EQ(race({[code](BillPosting &q) { q.audit(code); }, [code](BillPosting &q) { q.remove(code); }}), 1);
    const int bills = con().scalar(QStringLiteral("SELECT COUNT(*) FROM TSBILL")).toInt();
    const double a = SampleBill::stock(con(), 1, "A");
    // Either may win, so the stock is judged by the outcome: 3 if the bill survived, nothing
    // posted if it was deleted.
    if (bills == 1)
        EXPECT_DOUBLE_EQ(a, 3);
    else
        EXPECT_TRUE(std::isnan(a) || a == 0);
}

} // namespace

namespace {

class FullDiskTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        SampleBill::install(con());
        G.LoginUserName = QStringLiteral("甲");
    }
};

} // namespace

TEST_F(FullDiskTest, ASaveThatFindsTheDiskFullShowsTheEnginesReasonAndStoresNothing)
{
    // The engine's own size limit: the file may not grow by a single page.
    const int pages = con().scalar(QStringLiteral("PRAGMA page_count")).toInt();
    con().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    BillData data = SampleBill::bill(1, {{QStringLiteral("S00001"), 1, 2}});
    // Long notes make sure the bill outgrows any free room left in the file: 200 such characters
    // take 600 bytes in UTF-8, and 300 lines of them about 180000.
    data.header.insert(QStringLiteral("TSNote"), QString(200, QChar(0x4E00)));
    for (int i = 0; i < 300; ++i) {
        QVariantMap line = data.lines.front();
        line.insert(QStringLiteral("SH"), i + 1);
        line.insert(QStringLiteral("SpNote"), QString(200, QChar(0x4E8C)));
        data.lines.push_back(line);
    }
    // The line that served as the pattern goes, as the copies already number 1 to 300 without it.
    data.lines.erase(data.lines.begin());
    // Stays empty if the save goes through, and then the check for "full" fails.
    QString reason;
    try {
        BillPosting(SampleBill::def(), con()).save(data);
    } catch (const db::DbError &e) {
        reason = e.message();
    }
    EXPECT_TRUE(reason.contains(QStringLiteral("full"), Qt::CaseInsensitive)) << reason.toStdString();
    // SQLite may roll back the whole transaction itself when the disk is full. Rolling back to a
    // savepoint then fails too, and that second error must not replace the first.
    EXPECT_FALSE(reason.contains(QStringLiteral("savepoint"), Qt::CaseInsensitive)) << reason.toStdString();
    con().exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    // Neither the header nor part of the 300 lines may remain.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TSBILL")).toInt(), 0);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TSBILL_2")).toInt(), 0);
}
