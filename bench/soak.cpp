// The shared book under stress: N workstations (processes of this program) on one account
// set, each a random mix of every registered bill type (save, edit, audit, un-audit, delete)
// through the program's postings, as the entry forms drive them, while this process kills
// workstations mid-operation and starts them again, holds the local file with a reader and,
// on a server, ends the workstations' sessions, drops the answer to a COMMIT (the workstations
// reach the server through a relay) and, given --restart-server and the cluster's data folder
// (VARNEL_PG_DATA, VARNEL_PG_CTL, VARNEL_PG_OWNER, as scripts/with-pg names them), restarts
// the server. At the end the book's invariants (the tests'
// checker: the recount and the recalculation change nothing, no orphan lines, no codes twice)
// must hold. Prints the operations done, those refused by reason, the kills and the
// violations; exits 1 on any violation. SQLite, then PostgreSQL when VARNEL_PG_* name a server.
//   bench_soak [--seconds S] [--workstations N] [--broken-posting] [--restart-server]
// --broken-posting has each audit move one stock row once more, as a broken posting would:
// the run then passes only when the checker sees violations.
#include "bench/BenchServer.h"
#include "core/bill/BillPosting.h"
#include "core/bill/BillTypes.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "finance/Settlement.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"
#include "tests/common/BookInvariants.h"
#include "tests/common/CommitRelay.h"
#include "tests/common/PostableBills.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Few goods and partners, shared by all workstations, make their bills meet on the same stock and
// balance rows.
constexpr int Goods = 5;
constexpr int Partners = 3;

QString goodsCode(int g) { return QStringLiteral("G%1").arg(g); }

// Fills an empty account set with what the bills refer to: warehouses 1 and 2, goods G0 to G4, and
// the rows PostableBills adds. It runs before the first workstation starts, in one transaction.
void seedBook(db::Connection &c)
{
    db::Transaction t(c);
    int id = 0;
    for (const char *name : {"总仓", "分仓"})
        c.exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"), {{":i", ++id}, {":n", QString::fromUtf8(name)}});
    for (int g = 0; g < Goods; ++g)
        c.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState) VALUES (:c, :n, 1, '启用')"),
               {{":c", goodsCode(g)}, {":n", QStringLiteral("货品%1").arg(g)}});
    PostableBills::addPostingRows(c);
    // The accounts start empty: every balance is the sum of its flows.
    c.exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 0"));
    t.commit();
}

// ---------------------------------------------------------------- a workstation

class Workstation {
public:
    // Keeps one draft per bill type for newBill to copy. The transaction is never committed, so
    // nothing made for the drafts stays in the book. The process id and a counter go into the text
    // given to each draft, which keeps workstations running side by side apart.
    Workstation(db::Connection &c, quint32 seed, bool broken) : m_c(c), m_rng(seed), m_broken(broken)
    {
        // A bill of each type as its form would hand it over, made in a transaction undone.
        db::Transaction t(c);
        int n = 0;
        for (const BillDef &d : BillTypes::all()) {
            m_defs.push_back(d);
            m_drafts.push_back(PostableBills::draft(
                c, d, QStringLiteral("SOAK.%1.%2").arg(QCoreApplication::applicationPid()).arg(++n)));
        }
    }

    // Runs one random operation after another until the process is killed or an exception gets
    // out. Each outcome is one line on stdout, "done OP" or "refused OP TABLE: REASON", which
    // Round::drain parses, so the two must change together. An operation that found no fitting
    // bill prints nothing.
    [[noreturn]] void run()
    {
        for (;;) {
            const std::size_t at = std::size_t(pick(int(m_defs.size())));
            const BillDef &d = m_defs[at];
            // Repeated names are weights: save and audit each come up 2 times in 7, the others
            // once.
            static const char *const ops[] = {"save", "save", "edit", "audit", "audit", "unaudit", "delete"};
            const char *op = ops[pick(7)];
            try {
                // The session may have been ended or the server restarted since the last
                // operation. Inside the try, a failed reconnect counts as a refusal and the loop
                // goes on.
                m_c.reviveIfLost();
                if (doOp(d, m_drafts[at], op))
                    std::printf("done %s\n", op);
            } catch (const BillRefused &e) {
                // The text becomes a key of the refusal tally; cutting it short lets similar
                // messages fall together.
                std::printf("refused %s %s: %s\n", op, qPrintable(d.table), qPrintable(e.message().left(40)));
            } catch (const db::DbError &e) {
                // Only the message's first line is kept, because the parent reads one outcome per
                // line.
                std::printf("refused %s %s: %s\n", op, qPrintable(d.table), qPrintable(e.message().section(QLatin1Char('\n'), 0, 0).left(100)));
                // A failed operation may leave transactions open, perhaps nested, and the next one
                // would then run inside them. An error thrown by the rollback itself leaves run,
                // and the worker loop in main connects anew.
                if (m_c.inTransaction())
                    while (m_c.inTransaction())
                        m_c.RollbackTrans();
            }
            // Stdout is a pipe here and therefore buffered; without the flush, a kill would lose
            // outcomes already printed.
            std::fflush(stdout);
        }
    }

private:
    // A number from 0 to n - 1, so 1 + pick(9) gives 1 to 9.
    int pick(int n) { return int(m_rng.bounded(quint32(n))); }

    std::unique_ptr<BillPosting> posting(const BillDef &d) { return PostableBills::postingOf(d, m_c); }

    // Sets a line's goods and quantity, its amount following as the form's would.
    void setGoods(QVariantMap &m, int g, double qty)
    {
        m.insert(QStringLiteral("SpCode"), goodsCode(g));
        m.insert(QStringLiteral("SpName"), QStringLiteral("货品%1").arg(g));
        setQty(m, qty);
    }
    // The amount is recomputed only where the line has both a price and an amount: at price 2.5,
    // quantity 4 gives 10. Other lines change in quantity alone.
    static void setQty(QVariantMap &m, double qty)
    {
        m.insert(QStringLiteral("SpQty"), qty);
        if (m.contains(QStringLiteral("SpPrice")) && m.contains(QStringLiteral("SpMoney")))
            m.insert(QStringLiteral("SpMoney"), db::Money::fromVariant(m.value(QStringLiteral("SpPrice"))).mul(qty).toVariant());
    }

    // A receipt's or payment's line naming an audited bill of its side, as the bill picker fills it.
    void settleSome(const BillDef &d, QVariantMap &line)
    {
        // A table other than the sales side's is taken as the purchase side, so this may be called
        // only for those two kinds of bill.
        const Settlement::Side side = d.table == Settlement::side(Settlement::Side::Sales).table ? Settlement::Side::Sales
                                                                                                : Settlement::Side::Purchase;
        const std::vector<const Settlement::Kind *> kinds = Settlement::kindsOf(side);
        const Settlement::Kind &k = *kinds[std::size_t(pick(int(kinds.size())))];
        // An opening kind is narrowed further by its BillType, as its table alone does not single
        // it out. With no audited bill to name, the line stays as the draft had it.
        const QString code = some(k.table, k.opening() ? QStringLiteral(" AND BillType = %1").arg(k.openingType) : QString(), true);
        if (code.isEmpty())
            return;
        line.insert(QStringLiteral("BillType"), k.typeText);
        line.insert(QStringLiteral("BusBillCode"), code);
        line.insert(QStringLiteral("ThisGet"), db::Money::fromInt(1 + pick(20)).toVariant());
    }

    // Makes a fresh bill from a type's draft. Which fields are randomised depends on the keys the
    // draft has, not on the type, so a new bill type with the same field names needs no change
    // here.
    BillData newBill(const BillDef &d, const BillData &draft)
    {
        BillData b = draft;
        b.header.insert(QStringLiteral("dDate"), Clock::now());
        for (auto it = b.header.begin(); it != b.header.end(); ++it) {
            const QString &k = it.key();
            if (k == QLatin1String("UnitCode") || k == QLatin1String("CusCode"))
                *it = QStringLiteral("C%1").arg(1 + pick(Partners));
            else if (k == QLatin1String("InMoney") || k == QLatin1String("OutMoney") || k == QLatin1String("TrunMoney"))
                *it = db::Money::fromInt(1 + pick(100)).toVariant();
        }
        // Some types carry their goods in the header rather than in lines.
        if (b.header.contains(QStringLiteral("SpCode")))
            setGoods(b.header, pick(Goods), 1 + pick(9));
        if (b.lines.empty())
            return b;
        // Copied before the clear, which would destroy the line it comes from. All 1 to 3 new
        // lines start from this one and are numbered from 1.
        const QVariantMap line = b.lines.front();
        b.lines.clear();
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            QVariantMap m = line;
            m.insert(QStringLiteral("SH"), i + 1);
            if (m.contains(QStringLiteral("SpCode")))
                setGoods(m, pick(Goods), 1 + pick(9));
            if (m.contains(QStringLiteral("BusBillCode")))
                settleSome(d, m);
            if (m.contains(QStringLiteral("FeeMoney")))
                m.insert(QStringLiteral("FeeMoney"), db::Money::fromInt(1 + pick(50)).toVariant());
            b.lines.push_back(m);
        }
        return b;
    }

    // A bill of the type in the given state, or empty.
    QString some(const BillDef &d, bool audited)
    {
        // The kind condition keeps apart bill types stored in the same table; a type without a
        // kind column has the table to itself.
        return some(d.table, d.kindColumn.isEmpty() ? QString() : QStringLiteral(" AND %1 = %2").arg(d.kindColumn).arg(d.kind), audited);
    }
    // Picks at random among the first 50 codes in order, so workstations often choose the same
    // bill. The row is not locked: another workstation may change or delete it before the caller
    // acts, and callers must expect that.
    QString some(const QString &table, const QString &kind, bool audited)
    {
        db::Query q(m_c, QStringLiteral("SELECT BillCode FROM %1 WHERE IsSH = :sh%2 ORDER BY BillCode").arg(table, kind));
        q.bind(QStringLiteral(":sh"), audited).exec();
        QStringList codes;
        while (q.next() && codes.size() < 50)
            codes << q.value(0).toString();
        return codes.isEmpty() ? QString() : codes[pick(int(codes.size()))];
    }

    // Carries out one operation through a posting made for it. False means there was nothing to
    // do, which is neither success nor refusal; a refusal comes out as an exception.
    bool doOp(const BillDef &d, const BillData &draft, const QString &op)
    {
        auto p = posting(d);
        if (op == QLatin1String("save")) {
            BillData b = newBill(d, draft);
            p->save(b);
            return true;
        }
        // A bill stored audited has no audit or un-audit in its forms.
        if (d.savedAudited && (op == QLatin1String("audit") || op == QLatin1String("unaudit")))
            return false;
        // Un-audit needs an audited bill; edit, audit and delete need an unaudited one. Types
        // stored audited have no unaudited bills, so their edits and deletes look among the
        // audited.
        const QString code = some(d, op == QLatin1String("unaudit") || d.savedAudited);
        if (code.isEmpty())
            return false;
        if (op == QLatin1String("edit")) {
            BillData b = p->load(code);
            // The bill can vanish between being chosen and being loaded, when another workstation
            // deletes it.
            if (b.header.isEmpty())
                return false;
            // Must be taken before the quantity changes, so that the posting receives the bill as
            // it was read beside the bill as edited.
            b.asLoaded = std::make_shared<const BillData>(b);
            if (!b.lines.empty() && b.lines.front().contains(QStringLiteral("SpQty")))
                setQty(b.lines.front(), 1 + pick(9));
            p->save(b);
        } else if (op == QLatin1String("audit")) {
            p->audit(code);
            // Adds 1 to the stock of G0 with no bill behind it, which the final recount should
            // notice. It is a statement of its own after the audit, and only for types that move
            // stock.
            if (m_broken && !d.stockLegs.empty())
                m_c.exec(QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 1 WHERE SpCode = :c"), {{":c", goodsCode(0)}});
        } else if (op == QLatin1String("unaudit")) {
            p->unaudit(code);
        } else {
            p->remove(code);
        }
        return true;
    }

    db::Connection &m_c;
    QRandomGenerator m_rng;
    bool m_broken;
    // Kept in step by index: m_drafts[i] is the draft of m_defs[i].
    std::vector<BillDef> m_defs;
    std::vector<BillData> m_drafts;
};

// ---------------------------------------------------------------- the round

struct Tally {
    // Counts by text: done by operation, refused by operation, table and shortened reason.
    // Failures of the parent's own disturbances go into refused too, under a prefix of their own.
    QMap<QString, int> done, refused;
    int kills = 0, sessionsEnded = 0, readerHolds = 0, commitsCut = 0, restarts = 0;
};

// One run on one engine: starts the workstation processes, disturbs them for the given time, stops
// them and checks the book. It gathers their output into the Tally the caller passes in.
class Round {
public:
    Round(const db::ConnectParams &book, int workstations, int seconds, bool broken, bool restarts)
        : m_book(book), m_seconds(seconds), m_broken(broken), m_restarts(restarts)
    {
        m_ws.resize(std::size_t(workstations));
        // Only a server book gets a relay, so elsewhere in this class a set m_relay also means
        // PostgreSQL.
        if (book.engine == db::Engine::PostgreSQL)
            m_relay = std::make_unique<CommitRelay>(book.host, book.port);
    }

    // The violations found at the end.
    QStringList run(db::Connection &c, Tally &t)
    {
        for (std::size_t i = 0; i < m_ws.size(); ++i)
            start(i, t);
        // A fixed seed repeats the sequence of random numbers from run to run; what each
        // disturbance hits still depends on timing.
        QRandomGenerator rng(20261218);
        QElapsedTimer clock, sinceRestart;
        clock.start();
        sinceRestart.start();
        while (clock.elapsed() < m_seconds * 1000LL) {
            QThread::msleep(100 + rng.bounded(300));
            QCoreApplication::processEvents();
            for (auto &w : m_ws) {
                // With a timeout of 0 this takes in output that has already arrived, without
                // waiting for more.
                w->waitForReadyRead(0);
                drain(*w, t);
            }
            // Of six values, 0 and 1 kill a workstation. On a server, 2 ends sessions, 3 cuts a
            // commit and 4 may restart the server; on SQLite, 2 holds the file and 3 and 4 do
            // nothing. 5 is a pause on both.
            const int what = int(rng.bounded(6u));
            if (what <= 1) {
                // Killed mid-operation, started again.
                const std::size_t i = rng.bounded(quint32(m_ws.size()));
                m_ws[i]->kill();
                m_ws[i]->waitForFinished(5000);
                // Drained once the process is gone and before start replaces the QProcess, whose
                // unread output would go with it.
                drain(*m_ws[i], t);
                ++t.kills;
                start(i, t);
            } else if (what == 2 && m_relay) {
                try {
                    // This connection is lost as well when the server restarts, so it is restored
                    // before use.
                    c.reviveIfLost();
                    // Leaves out this connection's own session. The count has one for every other
                    // session on the book's database, and counting them is what makes the calls
                    // run.
                    t.sessionsEnded += c.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                               "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                                           .toInt();
                } catch (const db::DbError &e) {
                    ++t.refused[QStringLiteral("ending sessions: ") + e.message().left(40).simplified()];
                }
            } else if (what == 3 && m_relay) {
                // A cut asked for before counts once it has happened.
                t.commitsCut += m_cutAsked && m_relay->cut() ? 1 : 0;
                m_cutAsked = true;
                m_relay->cutNextCommit(rng.bounded(2u) ? CommitRelay::Cut::AnswerLost : CommitRelay::Cut::NeverSent);
            } else if (what == 4 && m_relay && m_restarts && sinceRestart.elapsed() > 10000) {
                t.restarts += restartServer() ? 1 : 0;
                sinceRestart.start();
            } else if (what == 2) {
                // A reader holds the file a while, a statement stopped at its first row.
                try {
                    db::Connection reader;
                    reader.open(m_book);
                    reader.setCommandTimeout(5);
                    db::Query q(reader, QStringLiteral("SELECT SpCode FROM StockInfo"));
                    q.exec();
                    // Stepping to the first row and no further keeps SQLite's read lock on the
                    // file, so writers cannot finish a commit meanwhile. The lock goes when q and
                    // reader leave scope.
                    q.next();
                    QThread::msleep(200);
                    ++t.readerHolds;
                } catch (const db::DbError &e) {
                    ++t.refused[QStringLiteral("reader: ") + e.message().left(40)];
                }
            }
        }
        // All workstations must be gone before the check, or the book would change while it is
        // being recounted.
        for (auto &w : m_ws) {
            w->kill();
            w->waitForFinished(5000);
            drain(*w, t);
        }
        // A restart may have cut this connection since it was last used.
        if (m_relay)
            c.reviveIfLost();
        return BookInvariants::check(c);
    }

private:
    // The server stopped at once, as by a power cut, and started again; false when the
    // environment names no cluster to do it with.
    static bool restartServer()
    {
        const QString data = qEnvironmentVariable("VARNEL_PG_DATA"), pgCtl = qEnvironmentVariable("VARNEL_PG_CTL");
        if (data.isEmpty() || pgCtl.isEmpty())
            return false;
        // Immediate mode skips the orderly shutdown, so the server has to recover from its log
        // when it starts. The -w makes pg_ctl wait for the outcome, which its exit code then
        // reports.
        QStringList args = {pgCtl, QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"),
                            QStringLiteral("-w"), QStringLiteral("restart")};
        QString program = args.takeFirst();
        // The server tool will not run as root, so with an owner named the call becomes "runuser
        // -u OWNER -- PG_CTL -D DATA ...". The program name has to move into the arguments behind
        // the dashes.
        if (const QString owner = qEnvironmentVariable("VARNEL_PG_OWNER"); !owner.isEmpty()) {
            args = QStringList{QStringLiteral("-u"), owner, QStringLiteral("--"), program} + args;
            program = QStringLiteral("runuser");
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    // Puts a new process in slot i. The old one must have finished and been drained, as its
    // QProcess is destroyed here.
    void start(std::size_t i, Tally &t)
    {
        Q_UNUSED(t);
        m_ws[i] = std::make_unique<QProcess>();
        // The start counter gives a restarted workstation a new seed, so it does not repeat its
        // earlier operations: slot 1 on a fifth start gets 7919 + 4 * 104729 = 426835. The
        // --worker switch must stay first, where main looks for it.
        QStringList args = {QStringLiteral("--worker"), QString::number(quint32(i * 7919 + m_starts++ * 104729))};
        if (m_broken)
            args << QStringLiteral("--broken-posting");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOAK_ENGINE"), m_book.engine == db::Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
        env.insert(QStringLiteral("SOAK_BOOK"), m_book.engine == db::Engine::SQLite ? m_book.file : m_book.database);
        // Workstations connect to the relay's port instead of the server's; otherwise no commit of
        // theirs could be cut.
        if (m_relay)
            env.insert(QStringLiteral("SOAK_PORT"), QString::number(m_relay->port()));
        m_ws[i]->setProcessEnvironment(env);
        // Errors go straight to the console, while stdout stays a pipe for drain to read.
        m_ws[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_ws[i]->start(QCoreApplication::applicationFilePath(), args);
        m_ws[i]->waitForStarted(5000);
    }

    // The lines a workstation has written so far (it would wait once its pipe is full).
    static void drain(QProcess &p, Tally &t)
    {
        // Only whole lines are taken, so a line cut off by a kill is not counted. Lines with
        // neither prefix are dropped; the offsets 5 and 8 are the lengths of the prefixes.
        while (p.canReadLine()) {
            const QString s = QString::fromUtf8(p.readLine()).trimmed();
            if (s.startsWith(QLatin1String("done ")))
                ++t.done[s.mid(5)];
            else if (s.startsWith(QLatin1String("refused ")))
                ++t.refused[s.mid(8)];
        }
    }

    db::ConnectParams m_book;
    int m_seconds;
    bool m_broken;
    bool m_restarts;
    std::unique_ptr<CommitRelay> m_relay;
    bool m_cutAsked = false;
    // Counts starts over all slots and never goes back; start derives seeds from it.
    int m_starts = 0;
    // Declared after m_relay and so destroyed before it: the processes go before the relay they
    // connect through.
    std::vector<std::unique_ptr<QProcess>> m_ws;
};

// Prints the tally and returns the round's exit status, 0 for a pass.
int printRound(const char *engine, int workstations, int seconds, const Tally &t, const QStringList &violations, bool broken)
{
    int done = 0, refused = 0;
    for (int n : t.done)
        done += n;
    for (int n : t.refused)
        refused += n;
    std::printf("soak %s: %d workstations, %d s: %d operations done", engine, workstations, seconds, done);
    for (auto it = t.done.cbegin(); it != t.done.cend(); ++it)
        std::printf(" %s %d", qPrintable(it.key()), it.value());
    std::printf("; %d refused; %d kills, %d sessions ended, %d commit answers dropped, %d server restarts, %d reader holds; "
                "%lld violations\n",
                refused, t.kills, t.sessionsEnded, t.commitsCut, t.restarts, t.readerHolds, qlonglong(violations.size()));
    for (auto it = t.refused.cbegin(); it != t.refused.cend(); ++it)
        std::printf("  refused %d: %s\n", it.value(), qPrintable(it.key()));
    for (const QString &v : violations)
        std::printf("  violation: %s\n", qPrintable(v));
    std::fflush(stdout);
    // A broken posting must be seen; a sound one must leave nothing to see.
    return broken == violations.isEmpty() ? 1 : 0;
}

// The fallback applies when the name is absent or comes last with no value; a value that is not a
// number becomes 0.
int argValue(const QStringList &args, const QString &name, int fallback)
{
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

// Runs as the parent or, with --worker first, as a workstation. The lines before that choice serve
// both: every process needs the schema, the user name and the same fixed clock.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    declareAccountSetSchema();
    G.LoginUserName = QStringLiteral("操作员");
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    const QStringList args = app.arguments();
    const bool broken = args.contains(QStringLiteral("--broken-posting"));
    const bool restarts = args.contains(QStringLiteral("--restart-server"));

    if (args.value(1) == QLatin1String("--worker")) {
        db::ConnectParams p;
        if (qgetenv("SOAK_ENGINE") == "pg") {
            if (!benchServer(&p))
                return 1;
            // Server address and login come from the environment as in the parent; only the
            // database and the port are replaced, the port by the relay's.
            p.database = QString::fromLocal8Bit(qgetenv("SOAK_BOOK"));
            p.port = qEnvironmentVariableIntValue("SOAK_PORT");
        } else {
            p = {db::Engine::SQLite, QString::fromLocal8Bit(qgetenv("SOAK_BOOK"))};
        }
        // Comes round again only after a database error, since run does not return. The lost
        // connection is closed by then, and the 200 ms pause keeps a worker from spinning while
        // the server is down. Each pass builds the Workstation again from the same seed.
        for (;;) {
            try {
                db::Connection c;
                c.open(p);
                c.setCommandTimeout(5);
                Workstation(c, args.value(2).toUInt(), broken).run();
            } catch (const db::DbError &e) {
                std::printf("refused connect: %s\n", qPrintable(e.message().left(40).simplified()));
                std::fflush(stdout);
                QThread::msleep(200);
            }
        }
    }

    const int seconds = argValue(args, QStringLiteral("--seconds"), 60);
    const int workstations = argValue(args, QStringLiteral("--workstations"), 4);
    int failed = 0;
    {
        // Outlives the connection and the round inside the try, so the folder is removed only once
        // both have let go of the book.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/varnel-soak-XXXXXX"));
        const db::ConnectParams book{db::Engine::SQLite, dir.path() + QStringLiteral("/soak.MDB")};
        try {
            Schema::createSQLiteFile(book.file, Schema::Scope::AccountSet);
            db::Connection c;
            c.open(book);
            c.setCommandTimeout(30);
            seedBook(c);
            Tally t;
            const QStringList v = Round(book, workstations, seconds, broken, false).run(c, t);
            failed |= printRound("SQLite", workstations, seconds, t, v, broken);
        } catch (const db::DbError &e) {
            std::fprintf(stderr, "SQLite: %s\n", e.what());
            failed = 1;
        }
    }
    db::ConnectParams server;
    // Without a server the PostgreSQL round is skipped and the SQLite result stands, except where
    // CI is set: there a missing server is a failure.
    if (!benchServer(&server))
        return failed | (qEnvironmentVariableIsEmpty("CI") ? 0 : 1);
    try {
        db::Connection admin;
        admin.open(server);
        // The process id in the name keeps runs at the same time on one server from sharing a
        // book.
        const QString name = QStringLiteral("varnel_soak_%1").arg(QCoreApplication::applicationPid());
        {
            const db::ConnectParams book = emptyDatabase(admin, server, name);
            db::Connection c;
            c.open(book);
            Schema::create(c, Schema::Scope::AccountSet);
            seedBook(c);
            Tally t;
            const QStringList v = Round(book, workstations, seconds, broken, restarts).run(c, t);
            failed |= printRound("PostgreSQL", workstations, seconds, t, v, broken);
        }
        // A server restart during the round ends this session too, so it is opened afresh. The
        // book's own connection closed with the block above, and FORCE ends sessions that killed
        // workstations may have left behind.
        admin.close();
        admin.open(server);
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
        failed = 1;
    }
    return failed;
}
