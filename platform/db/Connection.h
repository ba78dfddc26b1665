#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace db {

class PasswordGuard;

struct QueryShape;

enum class Engine { SQLite, PostgreSQL };

// A database failure; the message is the engine's reason, ready to follow a fixed text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &code = {})
        : std::runtime_error(message.toStdString()), m_code(code)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    // The engine's own code when it gave one: SQLite's extended result code, PostgreSQL's
    // SQLSTATE (a duplicate key is told apart by it).
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

struct ConnectParams {
    Engine engine = Engine::SQLite;
    QString file;          // SQLite: the database file
    QString host;          // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeoutSec = 0;   // 0: the client library's default
    // PostgreSQL over the network: TLS is required, except on this machine's loopback. A CA
    // file has the server's certificate checked against it, with the host name. A server
    // without TLS is reached only where the administrator says so, and then through a
    // PasswordGuard, so that the password never crosses the network readable.
    QString caFile;
    bool withoutTls = false;
    QString hostAddress;   // the numeric address to reach, when it is known apart from `host`
};

// How a connection to a server is protected.
enum class Wire {
    Loopback,      // this machine: TLS where the server offers it
    Tls,           // TLS required, the certificate not checked
    VerifiedTls,   // TLS with the certificate and the host name checked against the CA file
    Guarded,       // no TLS (the administrator's choice), through a PasswordGuard
};
Wire wireOf(const ConnectParams &p);
// libpq's sslmode for the wire.
const char *sslModeOf(Wire w);

using Binds = std::vector<std::pair<QString, QVariant>>;

// Something holding engine statements on a connection; they are released when it closes.
class StatementOwner {
public:
    virtual void releaseStatements() = 0;
    // A statement that changes data is about to run on the connection: a read still going
    // finishes first, so it gives the rows as they stood when it began.
    virtual void finishRead() {}
    void connectionGone() { m_connectionGone = true; }

protected:
    ~StatementOwner() = default;
    bool m_connectionGone = false;   // the connection was destroyed first
};

// The account-set connection (the system's ADO connection), straight on the engine's own
// client (SQLite's C API, libpq), with nested transaction counting and a command time-out.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (closing first when open); throws DbError with the engine's reason.
    void open(const ConnectParams &params);
    void close();
    bool isOpen() const { return m_lite || m_pg; }
    const ConnectParams &params() const { return m_params; }
    Engine engine() const { return m_params.engine; }
    bool isSQLite() const { return m_params.engine == Engine::SQLite; }
    // The tables of the database (PostgreSQL: of the current schema).
    QStringList tables();

    // Seconds a statement may run (SQLite: wait on a locked file); 0 means no limit.
    void setCommandTimeout(int seconds);
    int commandTimeout() const { return m_timeout; }

    // PostgreSQL: the session is gone (the server restarted, the network dropped).
    bool lost() const;
    // Whether the failure `e` came from a session that is gone, also when the server's notice
    // that it ends the session came before libpq marked it bad; such a session is then
    // taken as lost and made again before its next use.
    bool lostBy(const DbError &e);
    // A SQLSTATE of a session the server ended or could no longer keep.
    static bool sessionEndedCode(const QString &code);
    // Makes the lost session again with the same settings, the user told to wait meanwhile;
    // a transaction it held is gone with it. Throws DbError when the server stays away.
    void reconnect();
    // Before work that sends nothing yet: a lost session outside a transaction is made again.
    void reviveIfLost()
    {
        if (m_pg && m_transDepth == 0 && lost())
            reconnect();
    }
    // A failure that came from the lost session, as the user is told of it: nothing was done.
    static DbError lostError(const DbError &e);
    // The code of a failure whose commit may or may not have been kept (SQLSTATE's
    // transaction_resolution_unknown): the user looks before doing it again.
    static inline const QString UnknownCode = QStringLiteral("08007");
    static inline const QString UnknownWords =
        QStringLiteral("与数据库服务器的连接在提交时中断，无法确定本次操作是否已完成。");
    // Whether a failure's message is that of a commit whose fate the server could not tell.
    static bool fateUnknown(const QString &message) { return message.startsWith(UnknownWords); }
    // How the user is told to wait while `attempt` runs (the window side installs it).
    using WaitNotice = std::function<void(const std::function<void()> &attempt)>;
    void setWaitNotice(WaitNotice notice) { m_waitNotice = std::move(notice); }
    // PostgreSQL: the transaction's BEGIN has not gone to the server yet.
    bool beginPending() const { return m_beginPending; }

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const { return m_transDepth > 0; }
    int transactionDepth() const { return m_transDepth; }

    // Runs one statement with bound values; returns the affected row count.
    int exec(const QString &sql, const Binds &binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const Binds &binds = {});

    // For the statement classes of this layer.
    sqlite3 *liteHandle() const { return m_lite; }
    pg_conn *pgHandle() const { return m_pg; }
    QByteArray newStatementName();
    void adopt(StatementOwner *o);
    void release(StatementOwner *o);
    // Reads that go on after their statement ran (lists read in chunks).
    void addReader(StatementOwner *r) { m_readers.push_back(r); }
    void removeReader(StatementOwner *r);
    void finishReads();
    bool hasReaders() const { return !m_readers.empty(); }
    // A session of its own on the same database, for a list read in parts beside this
    // connection's work (SQLite: the file opened to read only, for a reader thread); null
    // where none may serve (closed, in a transaction: its rows are not the others' yet; no
    // file; the server refusing another session). Handed back with keepSide when the read
    // ends; the sessions kept close with this connection.
    std::unique_ptr<Connection> takeSide();
    void keepSide(std::unique_ptr<Connection> side);
    // A read on a side session that holds nothing of this connection up: only finished when
    // this connection closes.
    void addSideReader(StatementOwner *r) { m_sideReaders.push_back(r); }
    void finishSideReads();
    // Runs a statement text as it stands (no values), for the layer itself.
    void run(const QByteArray &sql);
    // PostgreSQL: a transaction's BEGIN waits to go with its first statement, in one round
    // trip. True once when the caller is to send it so; sendBegin() sends it alone.
    bool takeBegin();
    void sendBegin();

    // Statements sent to the engine since the connection was made: on PostgreSQL each one a
    // round trip (a pipelined group counts once), so a posting's count shows what it waits for.
    quint64 roundTrips() const { return m_roundTrips; }
    void countRoundTrip() { ++m_roundTrips; }

    // Statements kept by their text for the connection's life, so a statement run again by a
    // later Query is not prepared again. SQLite: an idle statement of that text, or null; a
    // Query hands it back when done with it.
    sqlite3_stmt *takeLite(const QByteArray &text);
    void keepLite(const QByteArray &text, sqlite3_stmt *st);
    // PostgreSQL: the name of the server's statement for the text, prepared at its second
    // run (or at once when `now`); empty at the first, which parses, binds and runs in one
    // round trip, and when the connection keeps all it may.
    QByteArray pgStatement(const QByteArray &text, bool now = false);
    // A statement without values about to run: one that changes the schema makes the kept
    // statements stale, so they are dropped.
    void noteUnbound(const QByteArray &text);
    // Where a statement text's values go, worked out by the first Query of that text, so a
    // later one of the same text binds without parsing it again; null when none was kept.
    std::shared_ptr<const QueryShape> queryShape(const QString &sql) const { return m_shapes.value(sql); }
    void keepQueryShape(const QString &sql, std::shared_ptr<const QueryShape> shape);

private:
    // After the answer to COMMIT was lost with the session: what the server says became of
    // the transaction, asked on a session made again. Throws DbError (UnknownCode) when the
    // server cannot tell.
    enum class Fate { Committed, Aborted };
    Fate fateOf(const QByteArray &txid, const DbError &cut);
    void applyTimeout();
    void releaseAll();
    void openSide(const Connection &main);
    void dropKept();

    sqlite3 *m_lite = nullptr;
    pg_conn *m_pg = nullptr;
    std::unique_ptr<PasswordGuard> m_guard;   // open with m_pg on a server without TLS
    ConnectParams m_params;
    int m_timeout = 0;
    int m_transDepth = 0;
    bool m_rollbackOnly = false;
    bool m_beginPending = false;
    bool m_ended = false;   // the server said it ends the session
    quint64 m_statementSerial = 0;
    std::vector<StatementOwner *> m_owners;
    std::vector<StatementOwner *> m_readers;
    std::vector<StatementOwner *> m_sideReaders;
    std::vector<std::unique_ptr<Connection>> m_sides;   // idle
    bool m_isSide = false;
    quint64 m_roundTrips = 0;
    QMultiHash<QByteArray, sqlite3_stmt *> m_liteIdle;
    QHash<QByteArray, QByteArray> m_pgKept;   // text -> name; empty: run once so far
    QHash<QString, std::shared_ptr<const QueryShape>> m_shapes;
    WaitNotice m_waitNotice;
};

// Rolls back unless committed: every save and posting runs inside one.
class Transaction {
public:
    explicit Transaction(Connection &c) : m_c(c) { m_c.BeginTrans(); }
    ~Transaction() { if (!m_done) { try { m_c.RollbackTrans(); } catch (...) {} } }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit() { m_c.CommitTrans(); m_done = true; }
    void rollback() { m_c.RollbackTrans(); m_done = true; }
    Connection &connection() { return m_c; }

private:
    Connection &m_c;
    bool m_done = false;
};

} // namespace db
