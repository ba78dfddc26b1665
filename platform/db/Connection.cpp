#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {
QAtomicInt g_connectionSerial;

QString errorText(const QSqlError &e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("未知的数据库错误") : t;
}
} // namespace

Connection::Connection()
    : m_name(QStringLiteral("varnel_conn_%1").arg(g_connectionSerial.fetchAndAddOrdered(1)))
{
}

Connection::~Connection()
{
    close();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::open(const ConnectParams &params)
{
    close();
    m_params = params;
    {
        QSqlDatabase db;
        if (params.engine == Engine::SQLite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(params.file);
            // Never create a missing file by opening it; callers check existence first.
            QString opts = QStringLiteral("QSQLITE_OPEN_READWRITE");
            if (m_timeout > 0)
                opts += QStringLiteral(";QSQLITE_BUSY_TIMEOUT=%1").arg(m_timeout * 1000);
            db.setConnectOptions(opts);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(params.host);
            db.setPort(params.port);
            db.setDatabaseName(params.database);
            db.setUserName(params.user);
            db.setPassword(params.password);
            QString opts = QStringLiteral("application_name=varnel");
            if (params.connectTimeoutSec > 0)
                opts += QStringLiteral(";connect_timeout=%1").arg(params.connectTimeoutSec);
            db.setConnectOptions(opts);
        }
        if (!db.open()) {
            const QString why = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(why);
        }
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
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_transDepth = 0;
    m_rollbackOnly = false;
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
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_timeout * 1000));
    else
        exec(QStringLiteral("SET statement_timeout = %1").arg(m_timeout * 1000));
}

void Connection::BeginTrans()
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    if (m_transDepth == 0) {
        if (m_params.engine == Engine::SQLite) {
            // IMMEDIATE takes the write lock up front, so two savers queue instead of
            // deadlocking on a lock upgrade.
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            QSqlDatabase db = database();
            if (!db.transaction())
                throw DbError(errorText(db.lastError()));
        }
        m_rollbackOnly = false;
    }
    ++m_transDepth;
}

void Connection::CommitTrans()
{
    if (m_transDepth <= 0)
        throw DbError(QStringLiteral("没有正在进行的事务"));
    if (--m_transDepth > 0)
        return;
    if (m_rollbackOnly) {
        m_transDepth = 1;
        RollbackTrans();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    if (m_params.engine == Engine::SQLite) {
        exec(QStringLiteral("COMMIT"));
    } else {
        QSqlDatabase db = database();
        if (!db.commit()) {
            const QString why = errorText(db.lastError());
            db.rollback();
            throw DbError(why);
        }
    }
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
    if (m_params.engine == Engine::SQLite) {
        QSqlQuery q(database());
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        database().rollback();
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
