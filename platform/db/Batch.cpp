/*
 * Collects rows for one table and inserts them in groups, which saves round trips to the database.
 * add stores values and writes when a group is full; finish writes the remainder and returns the
 * number of rows written. SQLite gets one INSERT with many value lists, PostgreSQL a prepared
 * one-row INSERT sent repeatedly in pipeline mode. The object opens no transaction of its own.
 */
#include "platform/db/Batch.h"
#include "platform/db/Native.h"

#include <optional>

namespace db {

namespace {
// SQLite: values per statement well inside its limit on bound values.
constexpr int ValuesPerStatement = 4000;
constexpr int MaxGroupRows = 500;
// PostgreSQL: rows sent before waiting for their answers, few enough that neither side's
// buffers fill while the other waits.
constexpr int PipelineRows = 1000;
} // namespace

Batch::Batch(Connection &c, const QString &table, const QStringList &columns)
    : m_c(c), m_table(table), m_columns(columns)
{
    if (columns.isEmpty())
        throw DbError(QStringLiteral("没有要保存的字段"));
    // For SQLite, 10 columns give 400 rows per statement; 5 columns would give 800 and are held to
    // 500; more than 4000 columns still give 1.
    m_groupRows = c.engine() == Engine::SQLite ? std::clamp(ValuesPerStatement / int(columns.size()), 1, MaxGroupRows)
                                               : PipelineRows;
    m_values.reserve(qsizetype(m_groupRows) * columns.size());
}

// Rows still waiting are not written here, so finish must be called before the object goes.
Batch::~Batch()
{
    releaseStatements();
    if (m_adopted && !m_connectionGone)
        m_c.release(this);
}

void Batch::releaseStatements()
{
    if (m_full) {
        sqlite3_finalize(m_full);
        m_full = nullptr;
    }
}

// Two rows of columns a and b end in "(?, ?), (?, ?)" for SQLite; PostgreSQL numbers its
// placeholders on across the rows, from $1.
QByteArray Batch::insertText(int rows) const
{
    const bool lite = m_c.isSQLite();
    QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QStringLiteral(", ")));
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        text += r ? QStringLiteral(", (") : QStringLiteral("(");
        for (int i = 0; i < m_columns.size(); ++i) {
            if (i)
                text += QStringLiteral(", ");
            text += lite ? QStringLiteral("?") : QLatin1Char('$') + QString::number(++n);
        }
        text += QLatin1Char(')');
    }
    return text.toUtf8();
}

void Batch::add(const QVariantList &values)
{
    if (values.size() != m_columns.size())
        throw DbError(QStringLiteral("批量写入的值与字段数不符"));
    if (!m_c.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    m_values.append(values);
    if (++m_pending < m_groupRows)
        return;
    write(m_pending);
}

int Batch::finish()
{
    if (m_pending > 0)
        write(m_pending);
    return m_written;
}

void Batch::write(int rows)
{
    if (!m_c.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    // The connection learns of this batch at the first write, and the destructor signs off only if
    // that happened.
    if (!m_adopted) {
        m_c.adopt(this);
        m_adopted = true;
    }
    try {
        if (m_c.isSQLite())
            writeLite(rows);
        else
            writePg(rows);
    } catch (const DbError &e) {
        // A failed group is dropped, so a later finish doesn't send it again, and its rows are not
        // counted in m_written.
        m_values.clear();
        m_pending = 0;
        if (m_c.lostBy(e))
            throw Connection::lostError(e);
        throw;
    } catch (...) {
        m_values.clear();
        m_pending = 0;
        throw;
    }
    m_values.clear();
    m_pending = 0;
    m_written += rows;
}

void Batch::writeLite(int rows)
{
    sqlite3 *db = m_c.liteHandle();
    if (m_c.hasReaders())
        m_c.finishReads();   // lists still being read are read as they stood
    sqlite3_stmt *rest = nullptr;
    sqlite3_stmt *st = nullptr;
    // The statement for a full group is prepared once and reused; a shorter last group gets its
    // own, finalized after use.
    if (rows == m_groupRows) {
        if (!m_full)
            m_full = native::litePrepare(db, insertText(rows));
        st = m_full;
    } else {
        st = rest = native::litePrepare(db, insertText(rows));
    }
    if (m_liteText.size() < size_t(m_values.size()))
        m_liteText.resize(m_values.size());
    for (int i = 0; i < int(m_values.size()); ++i)
        native::bindLite(st, i + 1, m_values[i], m_liteText[i]);
    m_c.countRoundTrip();
    const int rc = sqlite3_step(st);
    // The error is taken right after the step, because later calls on the connection may replace
    // it.
    const DbError e = rc == SQLITE_DONE ? DbError(QString()) : native::liteError(db);
    sqlite3_reset(st);
    if (rest)
        sqlite3_finalize(rest);
    if (rc != SQLITE_DONE)
        throw e;
}

void Batch::writePg(int rows)
{
    PGconn *pg = m_c.pgHandle();
    const int n = int(m_columns.size());
    if (m_c.hasReaders())
        m_c.finishReads();   // the server answers one statement at a time
    if (m_pgText.isEmpty())
        m_pgText = insertText(1);
    const QByteArray name = m_c.pgStatement(m_pgText, true);
    m_c.countRoundTrip();
    if (!PQenterPipelineMode(pg))
        throw native::pgError(pg, nullptr);
    native::PgParams params;
    params.resize(n);
    // A transaction's BEGIN still to be sent goes first in the same round trip.
    bool sent = !m_c.takeBegin() || PQsendQueryParams(pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (int r = 0; r < rows && sent; ++r) {
        for (int i = 0; i < n; ++i)
            params.set(i, m_values[r * n + i]);
        sent = PQsendQueryPrepared(pg, name.constData(), n, params.values(), params.lengths(), params.formats(), 0);
    }
    std::optional<DbError> failure;
    if (!sent)
        failure = native::pgError(pg, nullptr);
    // The sync is sent even after a failed send, since the reading below needs it as its end mark.
    if (!PQpipelineSync(pg) && !failure)
        failure = native::pgError(pg, nullptr);
    // Every answer up to the sync is read, the first failure kept.
    native::pgPipelineAnswers(pg, [&](PGresult *res) {
        const ExecStatusType st = PQresultStatus(res);
        // After one statement fails, the server answers the following ones as aborted. These are
        // passed over, so the real cause is the one reported.
        if (st != PGRES_COMMAND_OK && st != PGRES_PIPELINE_ABORTED && !failure)
            failure = native::pgError(pg, res);
        PQclear(res);
    });
    // libpq leaves pipeline mode only once all answers have been read, so this must follow the
    // loop.
    PQexitPipelineMode(pg);
    if (!failure && PQstatus(pg) != CONNECTION_OK)
        failure = native::pgError(pg, nullptr);
    if (failure)
        throw *failure;
}

} // namespace db
