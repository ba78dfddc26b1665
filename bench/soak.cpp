// The shared book under stress: N workstations (processes of this program) on one account
// set, each a random mix of stock-in, stock-out and transfer bills and deposits (save, edit,
// audit, un-audit, delete) through the program's postings, while this process kills
// workstations mid-operation and starts them again, holds the local file with a reader and,
// on a server, ends the workstations' sessions. At the end the book's invariants (the tests'
// checker: the recount and the recalculation change nothing, no orphan lines, no codes twice)
// must hold. Prints the operations done, those refused by reason, the kills and the
// violations; exits 1 on any violation. SQLite, then PostgreSQL when VARNEL_PG_* name a server.
//   bench_soak [--seconds S] [--workstations N] [--broken-posting]
// --broken-posting has each audit move one stock row once more, as a broken posting would:
// the run then passes only when the checker sees violations.
#include "bench/BenchServer.h"
#include "core/bill/BillPosting.h"
#include "core/bill/BillTypes.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"
#include "tests/common/BookInvariants.h"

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

const QStringList Tables = {QStringLiteral("SPRK"), QStringLiteral("SPCK"), QStringLiteral("CKDB"), QStringLiteral("InBank")};
constexpr int Goods = 5;

QString goodsCode(int g) { return QStringLiteral("G%1").arg(g); }

void seedBook(db::Connection &c)
{
    db::Transaction t(c);
    for (const char *name : {"总仓", "分仓"})
        c.exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (:n)"), {{":n", QString::fromUtf8(name)}});
    for (int g = 0; g < Goods; ++g)
        c.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID) VALUES (:c, :n, 1)"),
               {{":c", goodsCode(g)}, {":n", QStringLiteral("货品%1").arg(g)}});
    c.exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney) VALUES ('现金', '1', 0)"));
    t.commit();
}

// ---------------------------------------------------------------- a workstation

class Workstation {
public:
    Workstation(db::Connection &c, quint32 seed, bool broken) : m_c(c), m_rng(seed), m_broken(broken)
    {
        for (const QString &t : Tables)
            m_defs.push_back(BillTypes::find(t));
    }

    [[noreturn]] void run()
    {
        for (;;) {
            const BillDef &d = m_defs[std::size_t(pick(int(m_defs.size())))];
            static const char *const ops[] = {"save", "save", "edit", "audit", "audit", "unaudit", "delete"};
            const char *op = ops[pick(7)];
            try {
                m_c.reviveIfLost();
                if (doOp(d, op))
                    std::printf("done %s\n", op);
            } catch (const BillRefused &e) {
                std::printf("refused %s: %s\n", op, qPrintable(e.message().left(40)));
            } catch (const db::DbError &e) {
                std::printf("refused %s: %s\n", op, qPrintable(e.message().left(40).simplified()));
                if (m_c.inTransaction())
                    while (m_c.inTransaction())
                        m_c.RollbackTrans();
            }
            std::fflush(stdout);
        }
    }

private:
    int pick(int n) { return int(m_rng.bounded(quint32(n))); }

    std::unique_ptr<BillPosting> posting(const BillDef &d)
    {
        return d.posting ? d.posting(d, m_c) : std::make_unique<BillPosting>(d, m_c);
    }

    BillData newBill(const BillDef &d)
    {
        BillData b;
        b.header = {{QStringLiteral("dDate"), Clock::now()}};
        if (!d.handlerColumn.isEmpty())
            b.header.insert(d.handlerColumn, QStringLiteral("张三"));
        if (d.lineless) {
            b.insertAs = true;
            b.header.insert(QStringLiteral("BillCode"),
                            QStringLiteral("SOAK.%1.%2").arg(QCoreApplication::applicationPid()).arg(++m_serial));
            b.header.insert(QStringLiteral("BankID"), 1);
            b.header.insert(QStringLiteral("InMoney"), db::Money::fromInt(1 + pick(100)).toVariant());
            return b;
        }
        if (d.table == QLatin1String("CKDB")) {
            const int out = 1 + pick(2);
            b.header.insert(QStringLiteral("OutCK"), out);
            b.header.insert(QStringLiteral("InCK"), 3 - out);
        } else {
            b.header.insert(QStringLiteral("CKid"), 1 + pick(2));
            b.header.insert(QStringLiteral("InOutType"), QStringLiteral("其它"));
        }
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            const int g = pick(Goods);
            const double qty = 1 + pick(9);
            const db::Money price = db::Money::fromInt(1 + pick(20));
            b.lines.push_back({{QStringLiteral("SH"), i + 1}, {QStringLiteral("SpCode"), goodsCode(g)},
                               {QStringLiteral("SpName"), QStringLiteral("货品%1").arg(g)}, {QStringLiteral("SpQty"), qty},
                               {QStringLiteral("SpPrice"), price.toVariant()}, {QStringLiteral("SpMoney"), price.mul(qty).toVariant()}});
        }
        return b;
    }

    // A bill of the table in the given state, or empty.
    QString some(const BillDef &d, bool audited)
    {
        db::Query q(m_c, QStringLiteral("SELECT BillCode FROM %1 WHERE IsSH = :sh ORDER BY BillCode").arg(d.table));
        q.bind(QStringLiteral(":sh"), audited).exec();
        QStringList codes;
        while (q.next() && codes.size() < 50)
            codes << q.value(0).toString();
        return codes.isEmpty() ? QString() : codes[pick(int(codes.size()))];
    }

    bool doOp(const BillDef &d, const QString &op)
    {
        auto p = posting(d);
        if (op == QLatin1String("save")) {
            BillData b = newBill(d);
            p->save(b);
            return true;
        }
        const QString code = some(d, op == QLatin1String("unaudit"));
        if (code.isEmpty())
            return false;
        if (op == QLatin1String("edit")) {
            BillData b = p->load(code);
            if (b.header.isEmpty())
                return false;
            b.asLoaded = std::make_shared<const BillData>(b);
            if (!b.lines.empty())
                b.lines.front().insert(QStringLiteral("SpQty"), 1 + pick(9));
            p->save(b);
        } else if (op == QLatin1String("audit")) {
            p->audit(code);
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
    std::vector<BillDef> m_defs;
    int m_serial = 0;
};

// ---------------------------------------------------------------- the round

struct Tally {
    QMap<QString, int> done, refused;
    int kills = 0, sessionsEnded = 0, readerHolds = 0;
};

class Round {
public:
    Round(const db::ConnectParams &book, int workstations, int seconds, bool broken)
        : m_book(book), m_seconds(seconds), m_broken(broken)
    {
        m_ws.resize(std::size_t(workstations));
    }

    // The violations found at the end.
    QStringList run(db::Connection &c, Tally &t)
    {
        for (std::size_t i = 0; i < m_ws.size(); ++i)
            start(i, t);
        QRandomGenerator rng(20261218);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < m_seconds * 1000LL) {
            QThread::msleep(100 + rng.bounded(300));
            QCoreApplication::processEvents();
            for (auto &w : m_ws) {
                w->waitForReadyRead(0);
                drain(*w, t);
            }
            const int what = int(rng.bounded(4u));
            if (what <= 1) {
                // Killed mid-operation, started again.
                const std::size_t i = rng.bounded(quint32(m_ws.size()));
                m_ws[i]->kill();
                m_ws[i]->waitForFinished(5000);
                drain(*m_ws[i], t);
                ++t.kills;
                start(i, t);
            } else if (what == 2 && m_book.engine == db::Engine::PostgreSQL) {
                t.sessionsEnded += c.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                                       .toInt();
            } else if (what == 2) {
                // A reader holds the file a while, a statement stopped at its first row.
                try {
                    db::Connection reader;
                    reader.open(m_book);
                    reader.setCommandTimeout(5);
                    db::Query q(reader, QStringLiteral("SELECT SpCode FROM StockInfo"));
                    q.exec();
                    q.next();
                    QThread::msleep(200);
                    ++t.readerHolds;
                } catch (const db::DbError &e) {
                    ++t.refused[QStringLiteral("reader: ") + e.message().left(40)];
                }
            }
        }
        for (auto &w : m_ws) {
            w->kill();
            w->waitForFinished(5000);
            drain(*w, t);
        }
        return BookInvariants::check(c);
    }

private:
    void start(std::size_t i, Tally &t)
    {
        Q_UNUSED(t);
        m_ws[i] = std::make_unique<QProcess>();
        QStringList args = {QStringLiteral("--worker"), QString::number(quint32(i * 7919 + m_starts++ * 104729))};
        if (m_broken)
            args << QStringLiteral("--broken-posting");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOAK_ENGINE"), m_book.engine == db::Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
        env.insert(QStringLiteral("SOAK_BOOK"), m_book.engine == db::Engine::SQLite ? m_book.file : m_book.database);
        m_ws[i]->setProcessEnvironment(env);
        m_ws[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_ws[i]->start(QCoreApplication::applicationFilePath(), args);
        m_ws[i]->waitForStarted(5000);
    }

    // The lines a workstation has written so far (it would wait once its pipe is full).
    static void drain(QProcess &p, Tally &t)
    {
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
    int m_starts = 0;
    std::vector<std::unique_ptr<QProcess>> m_ws;
};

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
    std::printf("; %d refused; %d kills, %d sessions ended, %d reader holds; %lld violations\n", refused, t.kills,
                t.sessionsEnded, t.readerHolds, qlonglong(violations.size()));
    for (auto it = t.refused.cbegin(); it != t.refused.cend(); ++it)
        std::printf("  refused %d: %s\n", it.value(), qPrintable(it.key()));
    for (const QString &v : violations)
        std::printf("  violation: %s\n", qPrintable(v));
    std::fflush(stdout);
    // A broken posting must be seen; a sound one must leave nothing to see.
    return broken == violations.isEmpty() ? 1 : 0;
}

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    declareAccountSetSchema();
    G.LoginUserName = QStringLiteral("操作员");
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    const QStringList args = app.arguments();
    const bool broken = args.contains(QStringLiteral("--broken-posting"));

    if (args.value(1) == QLatin1String("--worker")) {
        db::ConnectParams p;
        if (qgetenv("SOAK_ENGINE") == "pg") {
            if (!benchServer(&p))
                return 1;
            p.database = QString::fromLocal8Bit(qgetenv("SOAK_BOOK"));
        } else {
            p = {db::Engine::SQLite, QString::fromLocal8Bit(qgetenv("SOAK_BOOK"))};
        }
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
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/varnel-soak-XXXXXX"));
        const db::ConnectParams book{db::Engine::SQLite, dir.path() + QStringLiteral("/soak.MDB")};
        try {
            Schema::createSQLiteFile(book.file, Schema::Scope::AccountSet);
            db::Connection c;
            c.open(book);
            c.setCommandTimeout(30);
            seedBook(c);
            Tally t;
            const QStringList v = Round(book, workstations, seconds, broken).run(c, t);
            failed |= printRound("SQLite", workstations, seconds, t, v, broken);
        } catch (const db::DbError &e) {
            std::fprintf(stderr, "SQLite: %s\n", e.what());
            failed = 1;
        }
    }
    db::ConnectParams server;
    if (!benchServer(&server))
        return failed | (qEnvironmentVariableIsEmpty("CI") ? 0 : 1);
    try {
        db::Connection admin;
        admin.open(server);
        const QString name = QStringLiteral("varnel_soak_%1").arg(QCoreApplication::applicationPid());
        {
            const db::ConnectParams book = emptyDatabase(admin, server, name);
            db::Connection c;
            c.open(book);
            Schema::create(c, Schema::Scope::AccountSet);
            seedBook(c);
            Tally t;
            const QStringList v = Round(book, workstations, seconds, broken).run(c, t);
            failed |= printRound("PostgreSQL", workstations, seconds, t, v, broken);
        }
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
        failed = 1;
    }
    return failed;
}
