#include "platform/db/Connection.h"
#include "platform/db/Native.h"
#include "platform/db/PasswordGuard.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QThread>
#include <QHostAddress>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <poll.h>

namespace db {

namespace {
// What the C library does for every statement and every row, set once for the process.
void tuneProcess()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        // Memory freed by a statement stays with the process. By default the heap's top goes
        // back to the system whenever a free leaves more than 128 KiB there, and SQLite's
        // temporary tables (a VALUES list, a sort) do just that at the end of nearly every
        // statement of a posting: each hand-back and the page faults that take the memory
        // again cost more than the statement. Blocks up to 32 MiB then come from the heap too.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // A local date and time is worked out through the zone file, which the library looks
        // up on disk again at every conversion unless TZ names it: a list converts one per row.
        if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
            qputenv("TZ", ":/etc/localtime");
    });
#endif
}
} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
    // Statements that outlive their connection must not reach back into it.
    for (StatementOwner *o : m_owners) {
        o->releaseStatements();
        o->connectionGone();
    }
}

void Connection::adopt(StatementOwner *o) { m_owners.push_back(o); }

void Connection::release(StatementOwner *o)
{
    const auto it = std::find(m_owners.begin(), m_owners.end(), o);
    if (it != m_owners.end()) {
        *it = m_owners.back();
        m_owners.pop_back();
    }
}

void Connection::removeReader(StatementOwner *r)
{
    std::erase(m_readers, r);
    std::erase(m_sideReaders, r);
}

void Connection::finishSideReads()
{
    for (StatementOwner *r : std::vector<StatementOwner *>(m_sideReaders))
        if (std::find(m_sideReaders.begin(), m_sideReaders.end(), r) != m_sideReaders.end())
            r->finishRead();
}

namespace {
constexpr int MaxIdleSides = 4;

// A connection serves one thread at a time: the engine need not lock each call.
sqlite3 *openLite(const QString &file, int mode)
{
    sqlite3 *lite = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &lite, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const DbError e = lite ? native::liteError(lite) : DbError(QStringLiteral("无法打开数据库文件"));
        sqlite3_close_v2(lite);
        throw e;
    }
    sqlite3_extended_result_codes(lite, 1);
    return lite;
}
} // namespace

std::unique_ptr<Connection> Connection::takeSide()
{
    if (!isOpen() || m_transDepth > 0 || m_isSide)
        return nullptr;
    if (m_lite && (m_params.file.isEmpty() || m_params.file.startsWith(QLatin1Char(':'))
                   || m_params.file.startsWith(QLatin1String("file:"))))
        return nullptr;
    if (m_pg) {
        // This session ended meanwhile is made again now, as a list read on it would have.
        if (!hasReaders())
            PQconsumeInput(m_pg);
        reviveIfLost();
    }
    while (!m_sides.empty()) {
        std::unique_ptr<Connection> side = std::move(m_sides.back());
        m_sides.pop_back();
        // An idle session has nothing to say: one with something to read (the server's
        // notice that it ended it, say) is let go.
        if (side->m_pg) {
            pollfd p{PQsocket(side->m_pg), POLLIN, 0};
            if (p.fd < 0 || ::poll(&p, 1, 0) != 0)
                continue;
        }
        if (side->isOpen() && !side->lost()) {
            if (side->m_timeout != m_timeout)
                side->setCommandTimeout(m_timeout);
            return side;
        }
    }
    auto side = std::make_unique<Connection>();
    try {
        side->openSide(*this);
    } catch (const DbError &) {
        return nullptr;   // the list is read on this connection, as it always could be
    }
    return side;
}

void Connection::keepSide(std::unique_ptr<Connection> side)
{
    if (!side || !isOpen() || !side->isOpen() || side->lost() || side->inTransaction()
        || int(m_sides.size()) >= MaxIdleSides)
        return;
    m_sides.push_back(std::move(side));
}

void Connection::openSide(const Connection &main)
{
    m_isSide = true;
    m_timeout = main.m_timeout;
    if (main.m_lite) {
        tuneProcess();
        m_params = main.m_params;
        m_lite = openLite(m_params.file, SQLITE_OPEN_READONLY);
        applyTimeout();
        return;
    }
    open(main.m_params);
}

void Connection::finishReads()
{
    for (StatementOwner *r : std::vector<StatementOwner *>(m_readers))
        if (std::find(m_readers.begin(), m_readers.end(), r) != m_readers.end())
            r->finishRead();
}

void Connection::releaseAll()
{
    // Each owner lets go of its statements; it stays registered and prepares again on the
    // next open.
    for (StatementOwner *o : std::vector<StatementOwner *>(m_owners))
        o->releaseStatements();
}

QByteArray Connection::newStatementName() { return "varnel_s" + QByteArray::number(++m_statementSerial); }

namespace {
// Enough for every statement of the program.
constexpr int MaxKept = 2000;
constexpr int MaxIdlePerText = 4;

QByteArray firstWord(const QByteArray &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r'))
        ++i;
    return text.mid(i, 8).toUpper();
}

bool changesSchema(const QByteArray &text)
{
    const QByteArray word = firstWord(text);
    return word.startsWith("CREATE") || word.startsWith("ALTER") || word.startsWith("DROP");
}

// A statement that waits for every other session's reads of its tables to end.
bool locksOutReads(const QByteArray &text)
{
    const QByteArray word = firstWord(text);
    return changesSchema(text) || word.startsWith("TRUNCATE") || word.startsWith("LOCK") || word.startsWith("VACUUM")
           || word.startsWith("REINDEX") || word.startsWith("CLUSTER");
}
} // namespace

sqlite3_stmt *Connection::takeLite(const QByteArray &text)
{
    const auto it = m_liteIdle.find(text);
    if (it == m_liteIdle.end())
        return nullptr;
    sqlite3_stmt *st = it.value();
    m_liteIdle.erase(it);
    return st;
}

void Connection::keepLite(const QByteArray &text, sqlite3_stmt *st)
{
    if (!st)
        return;
    sqlite3_reset(st);
    if (!m_lite || sqlite3_db_handle(st) != m_lite || m_liteIdle.size() >= MaxKept
        || m_liteIdle.count(text) >= MaxIdlePerText) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_clear_bindings(st);
    m_liteIdle.insert(text, st);
}

QByteArray Connection::pgStatement(const QByteArray &text, bool now)
{
    auto it = m_pgKept.find(text);
    if (it == m_pgKept.end()) {
        // Texts made from values' counts are many: beyond the bound all are let go at once.
        if (m_pgKept.size() >= MaxKept)
            dropKept();
        it = m_pgKept.insert(text, QByteArray());
        if (!now)
            return {};
    } else if (!it.value().isEmpty()) {
        return it.value();
    }
    if (hasReaders()) {
        finishReads();   // what the views then run may change the kept statements
        it = m_pgKept.find(text);
        if (it == m_pgKept.end())
            it = m_pgKept.insert(text, QByteArray());
        else if (!it.value().isEmpty())
            return it.value();
    }
    const QByteArray name = newStatementName();
    countRoundTrip();
    PGresult *prep = PQprepare(m_pg, name.constData(), text.constData(), 0, nullptr);
    if (PQresultStatus(prep) != PGRES_COMMAND_OK) {
        const DbError e = native::pgError(m_pg, prep);
        PQclear(prep);
        throw e;
    }
    PQclear(prep);
    it.value() = name;
    return name;
}

void Connection::keepQueryShape(const QString &sql, std::shared_ptr<const QueryShape> shape)
{
    if (m_shapes.size() >= MaxKept)
        m_shapes.clear();
    m_shapes.insert(sql, std::move(shape));
}

void Connection::noteUnbound(const QByteArray &text)
{
    // Lists read on side sessions end first: it would wait for them, and they for the window.
    if ((!m_sideReaders.empty() || (m_lite && hasReaders())) && locksOutReads(text)) {
        finishSideReads();
        if (m_lite)
            finishReads();
    }
    if ((!m_liteIdle.isEmpty() || !m_pgKept.isEmpty()) && changesSchema(text))
        dropKept();
}

void Connection::dropKept()
{
    m_shapes.clear();   // their fields may be others now
    for (sqlite3_stmt *st : std::as_const(m_liteIdle))
        sqlite3_finalize(st);
    m_liteIdle.clear();
    bool prepared = false;
    for (const QByteArray &name : std::as_const(m_pgKept))
        prepared = prepared || !name.isEmpty();
    m_pgKept.clear();
    // Outside a failed transaction the server lets go of them; inside one they go with the session.
    if (prepared && m_pg && PQstatus(m_pg) == CONNECTION_OK && !hasReaders()) {
        countRoundTrip();
        PQclear(PQexec(m_pg, "DEALLOCATE ALL"));
    }
}

namespace {
bool isLoopback(const QString &host)
{
    const QString h = host.trimmed();
    return h.isEmpty() || h.startsWith(QLatin1Char('/')) || h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || QHostAddress(h).isLoopback();
}
} // namespace

Wire wireOf(const ConnectParams &p)
{
    if (!p.caFile.trimmed().isEmpty())
        return Wire::VerifiedTls;
    if (p.withoutTls)
        return Wire::Guarded;
    return isLoopback(p.host) ? Wire::Loopback : Wire::Tls;
}

// What a session sets for itself at each connect and reconnect. Compiling a report's
// expressions (on by default from version 12) takes longer than it saves on a year's
// grouping: a third of the in/out/balance summary's time.
const char *sessionSettings(PGconn *pg)
{
    return PQserverVersion(pg) >= 110000 ? "SET datestyle = 'ISO'; SET jit = off" : "SET datestyle = 'ISO'";
}

const char *sslModeOf(Wire w)
{
    switch (w) {
    case Wire::Loopback: return "prefer";
    case Wire::Tls: return "require";
    case Wire::VerifiedTls: return "verify-full";
    case Wire::Guarded: return "disable";
    }
    return "require";
}

namespace {
// Opens libpq's connection to the server as the parameters say; a server without TLS is
// reached through a guard, handed to the caller. Throws DbError with the reason.
PGconn *connectServer(const ConnectParams &params, std::unique_ptr<PasswordGuard> *guard)
{
    const Wire wire = wireOf(params);
    if (wire == Wire::Guarded)
        *guard = std::make_unique<PasswordGuard>(params.host, params.hostAddress, params.port, params.connectTimeoutSec);
    const QByteArray host = (*guard ? (*guard)->socketDir() : params.host).toUtf8(),
                     port = QByteArray::number(params.port), dbname = params.database.toUtf8(),
                     user = params.user.toUtf8(), password = params.password.toUtf8(),
                     timeout = QByteArray::number(params.connectTimeoutSec), caFile = QFile::encodeName(params.caFile.trimmed()),
                     hostAddress = params.hostAddress.toUtf8();
    // The reports group a year of lines at once: the session's sorts and hashes get room to
    // stay in memory (the server's default of 4 MB sends them to disk).
    std::vector<const char *> keys{"host", "port", "dbname", "user", "password", "application_name", "client_encoding",
                                   "sslmode", "options"};
    std::vector<const char *> values{host.constData(), port.constData(), dbname.constData(), user.constData(),
                                     password.constData(), "varnel", "UTF8", sslModeOf(wire), "-c work_mem=64MB"};
    if (params.connectTimeoutSec > 0) {
        keys.push_back("connect_timeout");
        values.push_back(timeout.constData());
    }
    if (wire == Wire::VerifiedTls) {
        keys.push_back("sslrootcert");
        values.push_back(caFile.constData());
    }
    if (!*guard && !hostAddress.isEmpty()) {
        keys.push_back("hostaddr");
        values.push_back(hostAddress.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *pg = PQconnectdbParams(keys.data(), values.data(), 0);
    if (pg && PQstatus(pg) == CONNECTION_OK)
        return pg;
    QString why = pg ? native::pgError(pg, nullptr).message() : QStringLiteral("无法连接到数据库服务器");
    PQfinish(pg);
    if (*guard && !(*guard)->refusal().isEmpty())
        why = (*guard)->refusal();
    else if (why.contains(QLatin1String("does not support SSL")))
        why = QStringLiteral("服务器不支持加密连接（TLS）。服务器确实不能加密时，请在服务器连接设置中选择"
                             "“服务器不支持加密连接”。") + QLatin1Char('\n') + why;
    else if (wire == Wire::VerifiedTls && (why.contains(QLatin1String("certificate")) || why.contains(QLatin1String("SSL"))))
        why = QStringLiteral("服务器的证书未能通过检查（证书须由所设的CA签发，并写明服务器的名称）。") + QLatin1Char('\n') + why;
    throw DbError(why);
}
} // namespace

void Connection::open(const ConnectParams &params)
{
    tuneProcess();
    close();
    m_shapes.clear();   // made for the engine it was open on
    m_params = params;
    if (params.engine == Engine::SQLite) {
        // Never create a missing file by opening it; callers check existence first.
        sqlite3 *lite = openLite(params.file, SQLITE_OPEN_READWRITE);
        // Until the time-out is applied below, a file another program holds is waited for.
        sqlite3_busy_timeout(lite, m_timeout > 0 ? m_timeout * 1000 : 5000);
        m_lite = lite;
    } else {
        std::unique_ptr<PasswordGuard> guard;
        PGconn *pg = connectServer(params, &guard);
        // Notices (a table that is not there to drop, ...) are no errors and not shown.
        PQsetNoticeProcessor(pg, [](void *, const char *) {}, nullptr);
        m_pg = pg;
        m_guard = std::move(guard);
        run(sessionSettings(pg));
    }
    try {
        if (params.engine == Engine::SQLite) {
            // A file that is not a database opens lazily; make it fail here.
            Query probe(*this, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            probe.exec();
            exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        applyTimeout();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    if (!isOpen())
        return;
    // Lists still being read keep every row.
    try {
        finishReads();
        finishSideReads();
    } catch (const DbError &) {
    }
    m_sides.clear();
    releaseAll();
    for (sqlite3_stmt *st : std::as_const(m_liteIdle))
        sqlite3_finalize(st);
    m_liteIdle.clear();
    m_pgKept.clear();
    if (m_lite) {
        // Statistics for the planner where this session's statements would have used them;
        // without them SQLite walks large joins in a poor order. A failure changes nothing.
        if (m_transDepth == 0 && !m_isSide)
            sqlite3_exec(m_lite, "PRAGMA optimize", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_lite);
        m_lite = nullptr;
    }
    if (m_pg) {
        PQfinish(m_pg);
        m_pg = nullptr;
    }
    m_guard.reset();
    m_transDepth = 0;
    m_rollbackOnly = false;
    m_beginPending = false;
    m_ended = false;
}

QStringList Connection::tables()
{
    Query q(*this, isSQLite() ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                              : QStringLiteral("SELECT table_name FROM information_schema.tables"
                                               " WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool Connection::takeBegin()
{
    const bool pending = m_beginPending;
    m_beginPending = false;
    return pending;
}

void Connection::sendBegin()
{
    if (takeBegin())
        run("BEGIN");
}

void Connection::run(const QByteArray &sql)
{
    sendBegin();
    noteUnbound(sql);
    countRoundTrip();
    if (m_lite) {
        if (sqlite3_exec(m_lite, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw native::liteError(m_lite);
        return;
    }
    if (!m_pg)
        throw DbError(QStringLiteral("数据库连接未打开"));
    if (hasReaders())
        finishReads();   // the server answers one statement at a time
    PGresult *r = PQexec(m_pg, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const DbError e = native::pgError(m_pg, r);
        PQclear(r);
        throw lostBy(e) ? lostError(e) : e;
    }
    PQclear(r);
}

bool Connection::lost() const
{
    return m_pg && (m_ended || PQstatus(m_pg) == CONNECTION_BAD);
}

bool Connection::sessionEndedCode(const QString &code)
{
    // Class 08: the connection failed; 57P01..57P03: the administrator, a crash or a restart
    // ended the session.
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
           || code == QLatin1String("57P03");
}

bool Connection::lostBy(const DbError &e)
{
    if (m_pg && !m_ended && PQstatus(m_pg) == CONNECTION_OK && sessionEndedCode(e.code()))
        m_ended = true;
    return lost();
}

namespace {
const QString LostWords = QStringLiteral("与数据库服务器的连接已中断，本次操作没有完成，请重试。");
}

DbError Connection::lostError(const DbError &e)
{
    if (e.message().startsWith(QStringLiteral("与数据库服务器的连接已中断，")))
        return e;   // worded so already
    return DbError(LostWords + QLatin1Char('\n') + e.message(), e.code().isEmpty() ? QStringLiteral("08006") : e.code());
}

void Connection::reconnect()
{
    if (!m_pg)
        throw DbError(QStringLiteral("数据库连接未打开"));
    // Lists still coming were cut off with the session: what they read stays.
    try {
        finishReads();
    } catch (const DbError &) {
    }
    m_readers.clear();
    // The server's statements went with the session.
    m_pgKept.clear();
    // A transaction counted here has sent nothing yet: its BEGIN goes with its next statement.
    m_beginPending = false;
    const bool beginAfter = m_transDepth > 0;
    m_ended = false;
    auto attempt = [this] {
        PQreset(m_pg);
        if (PQstatus(m_pg) != CONNECTION_OK)
            return;
        PQsetNoticeProcessor(m_pg, [](void *, const char *) {}, nullptr);
        run(sessionSettings(m_pg));
        applyTimeout();
    };
    if (m_waitNotice)
        m_waitNotice(attempt);
    else
        attempt();
    if (PQstatus(m_pg) != CONNECTION_OK)
        throw DbError(QStringLiteral("与数据库服务器的连接已中断，重新连接没有成功，请检查服务器和网络后重试。\n")
                          + native::pgError(m_pg, nullptr).message(),
                      QStringLiteral("08006"));
    m_beginPending = beginAfter;
}

void Connection::setCommandTimeout(int seconds)
{
    m_timeout = std::max(0, seconds);
    if (isOpen())
        applyTimeout();
}

void Connection::applyTimeout()
{
    if (m_params.engine == Engine::SQLite)
        sqlite3_busy_timeout(m_lite, m_timeout * 1000);
    else
        run("SET statement_timeout = " + QByteArray::number(m_timeout * 1000));
}

namespace {
// SQLite: the end of a transaction whose COMMIT was refused. The refused COMMIT took the
// pending lock; a statement of the connection still stepping (a list read in chunks, a caller
// that stopped reading what it asked for) keeps it, and the write lock, even through the
// ROLLBACK, so no other program could write: lists read in chunks take their rows as they
// stood first, any other statement is let go (its reader is told so).
void rollbackRefusedLite(Connection &c)
{
    if (c.hasReaders()) {
        try {
            c.finishReads();
        } catch (const DbError &) {
        }
    }
    sqlite3 *lite = c.liteHandle();
    for (sqlite3_stmt *st = sqlite3_next_stmt(lite, nullptr); st; st = sqlite3_next_stmt(lite, st))
        if (sqlite3_stmt_busy(st))
            sqlite3_reset(st);
    if (!sqlite3_get_autocommit(lite)) {
        c.countRoundTrip();
        sqlite3_exec(lite, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// SQLite: a transaction's own statement, prepared once for the connection and kept with its
// others; text run afresh would have the engine parse it at every begin and commit.
void runKept(Connection &c, const QByteArray &sql)
{
    c.countRoundTrip();
    sqlite3_stmt *st = c.takeLite(sql);
    if (!st)
        st = native::litePrepare(c.liteHandle(), sql);
    const int rc = sqlite3_step(st);
    const DbError failure = rc == SQLITE_DONE ? DbError(QString()) : native::liteError(c.liteHandle());
    c.keepLite(sql, st);
    if (rc != SQLITE_DONE)
        throw failure;
}
} // namespace

void Connection::BeginTrans()
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    if (m_transDepth == 0) {
        // SQLite: IMMEDIATE takes the write lock up front, so two savers queue instead of
        // deadlocking on a lock upgrade.
        if (m_lite) {
            runKept(*this, QByteArrayLiteral("BEGIN IMMEDIATE"));
        } else {
            reviveIfLost();
            m_beginPending = true;
        }
        m_rollbackOnly = false;
    }
    ++m_transDepth;
}

void Connection::CommitTrans()
{
    if (m_transDepth <= 0)
        throw DbError(QStringLiteral("没有正在进行的事务"));
    if (m_transDepth > 1) {
        --m_transDepth;
        return;
    }
    if (m_rollbackOnly) {
        RollbackTrans();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    m_transDepth = 0;
    if (m_lite) {
        try {
            runKept(*this, QByteArrayLiteral("COMMIT"));
        } catch (const DbError &) {
            // A commit refused (the file locked by another program) leaves the engine's
            // transaction open: it is rolled back, so the next save starts afresh and the
            // locks held go to the other program.
            rollbackRefusedLite(*this);
            throw;
        }
        return;
    }
    if (!m_pg)
        throw DbError(QStringLiteral("数据库连接未打开"));
    if (takeBegin())
        return;   // nothing was sent: there is nothing to commit
    if (hasReaders())
        finishReads();
    // The transaction's id, when it wrote anything: should the answer to COMMIT be lost with
    // the session, the server is asked afterwards what became of it (from version 10 on).
    QByteArray txid;
    if (PQserverVersion(m_pg) >= 100000) {
        countRoundTrip();
        PGresult *id = PQexec(m_pg, "SELECT txid_current_if_assigned()");
        if (PQresultStatus(id) == PGRES_TUPLES_OK && PQntuples(id) == 1 && !PQgetisnull(id, 0, 0))
            txid = PQgetvalue(id, 0, 0);
        PQclear(id);
    }
    countRoundTrip();
    PGresult *r = PQexec(m_pg, "COMMIT");
    // The server answers a failed transaction's COMMIT with a rollback, not an error.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(r), "ROLLBACK") != 0;
    if (!ok) {
        DbError e = native::pgError(m_pg, r);
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            e = DbError(QStringLiteral("事务已回滚"));
        PQclear(r);
        if (lostBy(e)) {
            // Nothing written: nothing was lost either, and the work may go again.
            if (txid.isEmpty() || fateOf(txid, e) == Fate::Aborted)
                throw lostError(e);
            return;   // the server kept it
        }
        PQclear(PQexec(m_pg, "ROLLBACK"));
        throw e;
    }
    PQclear(r);
}

Connection::Fate Connection::fateOf(const QByteArray &txid, const DbError &cut)
{
    const DbError unknown(UnknownWords + QStringLiteral("请先刷新列表查看，确认没有完成后再重新操作，以免重复。\n")
                              + cut.message(),
                          UnknownCode);
    try {
        reconnect();
    } catch (const DbError &) {
        throw unknown;
    }
    // A commit still being written when the session ended is asked about again a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QString status;
        try {
            status = scalar(QStringLiteral("SELECT txid_status(CAST(:id AS BIGINT))"), {{QStringLiteral(":id"), QString::fromLatin1(txid)}})
                         .toString();
        } catch (const DbError &) {
            throw unknown;
        }
        if (status == QLatin1String("committed"))
            return Fate::Committed;
        if (status == QLatin1String("aborted"))
            return Fate::Aborted;
        if (status != QLatin1String("in progress"))
            break;   // too old to tell
        QThread::msleep(100);
    }
    throw unknown;
}

void Connection::RollbackTrans()
{
    if (m_transDepth <= 0)
        return;
    if (--m_transDepth > 0) {
        m_rollbackOnly = true;   // an inner failure dooms the whole transaction
        return;
    }
    m_rollbackOnly = false;
    if (m_lite) {
        // A read still going would be cut off by the rollback.
        if (hasReaders()) {
            try {
                finishReads();
            } catch (const DbError &) {
            }
        }
        countRoundTrip();
        sqlite3_exec(m_lite, "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (m_pg && !takeBegin()) {
        if (hasReaders()) {
            try {
                finishReads();
            } catch (const DbError &) {
            }
        }
        countRoundTrip();
        PQclear(PQexec(m_pg, "ROLLBACK"));
    }
}

int Connection::exec(const QString &sql, const Binds &binds)
{
    Query q(*this, sql);
    q.binds(binds);
    return q.exec();
}

QVariant Connection::scalar(const QString &sql, const Binds &binds)
{
    Query q(*this, sql);
    q.binds(binds);
    q.exec();
    if (!q.next())
        return {};
    return q.value(0);
}

} // namespace db
