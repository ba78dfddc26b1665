/*
 * Runs jobs at the same time, each in its own thread and on its own connection, and counts those
 * the bill rules refused. Any other database error fails the test instead of counting as a
 * refusal. together and all open the transaction and end it through attempt; released leaves
 * transactions to the jobs. Spinning on atomic counters lines the threads up before the work
 * starts.
 */
#include "tests/common/Race.h"

#include "core/bill/BillPosting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Race {

namespace {
// Runs the job in its transaction; true when the bill's rules refused it.
bool attempt(db::Connection &c, const Job &job, const std::function<void()> &afterWork)
{
    // afterWork comes before the commit or rollback, while the transaction still holds its locks.
    // It is called on the failing paths too, or a thread waiting for it would never go on.
    try {
        job(c);
        afterWork();
        c.CommitTrans();
        return false;
    } catch (const BillRefused &) {
        afterWork();
        c.RollbackTrans();
        return true;
    } catch (const db::DbError &e) {
        afterWork();
        ADD_FAILURE() << e.message().toStdString();
        c.RollbackTrans();
        return false;
    }
}
} // namespace

int together(const db::ConnectParams &params, const Job &first, const Job &second)
{
    std::atomic<int> begun{0}, refused{0};
    std::atomic<bool> firstDone{false};
    auto run = [&](const Job &job, bool isFirst) {
        db::Connection c;
        c.open(params);
        c.BeginTrans();
        ++begun;
        while (begun < 2)
            std::this_thread::yield();
        // The second job starts once the first has done its work but has not yet committed, so it
        // meets the first one's uncommitted changes.
        if (!isFirst)
            while (!firstDone)
                std::this_thread::yield();
        const bool no = attempt(c, job, [&] {
            // The 200 ms give the second job time to run into the open transaction. The exchange
            // keeps this to one pause when a failing commit brings attempt here again.
            if (isFirst && !firstDone.exchange(true))
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        if (no)
            ++refused;
        c.close();
    };
    std::thread a(run, first, true), b(run, second, false);
    a.join();
    b.join();
    return refused;
}

int all(const db::ConnectParams &params, const std::vector<Job> &jobs)
{
    std::atomic<int> begun{0}, refused{0};
    const int n = int(jobs.size());
    auto run = [&](const Job &job) {
        db::Connection c;
        c.open(params);
        c.BeginTrans();
        ++begun;
        // No job starts until all the transactions are open.
        while (begun < n)
            std::this_thread::yield();
        if (attempt(c, job, [] {}))
            ++refused;
        c.close();
    };
    std::vector<std::thread> threads;
    for (const Job &job : jobs)
        threads.emplace_back(run, job);
    for (std::thread &t : threads)
        t.join();
    return refused;
}

int released(const db::ConnectParams &params, const std::vector<Job> &jobs)
{
    std::atomic<int> refused{0}, failed{0}, ready{0};
    std::vector<std::thread> threads;
    // The job is copied into the thread; the counters are shared by reference, which holds because
    // all threads are joined before the return.
    for (const Job &job : jobs)
        threads.emplace_back([&, job] {
            db::Connection c;
            c.open(params);
            ++ready;
            while (ready < int(jobs.size()))
                std::this_thread::yield();
            try {
                job(c);
            } catch (const BillRefused &) {
                ++refused;
            } catch (const db::DbError &e) {
                ADD_FAILURE() << e.message().toStdString();
                ++failed;
            }
            c.close();
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failed, 0);
    return refused;
}

} // namespace Race

void refuseWrites(db::Connection &c, const QString &name, const QString &op, const QString &table, const QString &when)
{
    // SQLite takes the condition in the trigger itself; PostgreSQL needs a function to raise the
    // error, here under the trigger's name. `when` goes in as SQL text, so it must be valid on the
    // engine in use, and a name serves once per database.
    if (c.engine() == db::Engine::SQLite) {
        c.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(name, op, table, when));
        return;
    }
    c.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF %2 THEN RAISE EXCEPTION 'refused'; END IF; "
                          "RETURN NEW; END $$ LANGUAGE plpgsql")
               .arg(name, when));
    c.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, op, table));
}
