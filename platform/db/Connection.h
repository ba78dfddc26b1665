#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <utility>
#include <vector>

namespace db {

enum class Engine { SQLite, PostgreSQL };

// A database failure; the message is the engine's reason, ready to follow a fixed text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct ConnectParams {
    Engine engine = Engine::SQLite;
    QString file;          // SQLite: the database file
    QString host;          // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeoutSec = 0;   // 0: the driver's default
};

using Binds = std::vector<std::pair<QString, QVariant>>;

// The account-set connection (the system's ADO connection): one named Qt SQL connection,
// with nested transaction counting and a command time-out.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (closing first when open); throws DbError with the driver's reason.
    void open(const ConnectParams &params);
    void close();
    bool isOpen() const;
    const ConnectParams &params() const { return m_params; }
    Engine engine() const { return m_params.engine; }
    bool isSQLite() const { return m_params.engine == Engine::SQLite; }
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

    // Seconds a statement may run (SQLite: wait on a locked file); 0 means no limit.
    void setCommandTimeout(int seconds);
    int commandTimeout() const { return m_timeout; }

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const { return m_transDepth > 0; }

    // Runs one statement with bound values; returns the affected row count.
    int exec(const QString &sql, const Binds &binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const Binds &binds = {});

private:
    void applyTimeout();

    QString m_name;
    ConnectParams m_params;
    int m_timeout = 0;
    int m_transDepth = 0;
    bool m_rollbackOnly = false;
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
