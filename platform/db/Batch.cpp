#include "platform/db/Batch.h"
#include "platform/db/Query.h"

#include <QSqlError>

namespace db {

namespace {
// Values per statement: well inside both engines' limits on bound values, and large enough
// that the round trip of a group costs little beside its rows.
constexpr int ValuesPerStatement = 4000;
constexpr int MaxGroupRows = 500;
} // namespace

Batch::Batch(Connection &c, const QString &table, const QStringList &columns)
    : m_c(c), m_table(table), m_columns(columns)
{
    if (columns.isEmpty())
        throw DbError(QStringLiteral("没有要保存的字段"));
    m_groupRows = std::clamp(ValuesPerStatement / int(columns.size()), 1, MaxGroupRows);
    m_values.reserve(qsizetype(m_groupRows) * columns.size());
}

Batch::~Batch() = default;

QString Batch::insertText(int rows) const
{
    QString row = QStringLiteral("(?");
    for (int i = 1; i < m_columns.size(); ++i)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QStringList rowsText(rows, row);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(m_table, m_columns.join(QStringLiteral(", ")), rowsText.join(QStringLiteral(", ")));
}

void Batch::add(const QVariantList &values)
{
    if (values.size() != m_columns.size())
        throw DbError(QStringLiteral("批量写入的值与字段数不符"));
    if (!m_c.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    const Engine engine = m_c.engine();
    for (const QVariant &v : values)
        m_values.push_back(toEngineValue(engine, v));
    if (++m_pending < m_groupRows)
        return;
    if (!m_full) {
        m_full = std::make_unique<QSqlQuery>(m_c.database());
        if (!m_full->prepare(insertText(m_groupRows))) {
            const QString why = m_full->lastError().text().trimmed();
            m_full.reset();
            throw DbError(why);
        }
    }
    write(*m_full, m_pending);
}

int Batch::finish()
{
    if (m_pending > 0) {
        QSqlQuery rest(m_c.database());
        if (!rest.prepare(insertText(m_pending)))
            throw DbError(rest.lastError().text().trimmed());
        write(rest, m_pending);
    }
    return m_written;
}

void Batch::write(QSqlQuery &q, int rows)
{
    for (int i = 0; i < m_values.size(); ++i)
        q.bindValue(i, m_values[i]);
    const bool ok = q.exec();
    m_values.clear();
    m_pending = 0;
    if (!ok)
        throw DbError(q.lastError().text().trimmed());
    m_written += rows;
}

} // namespace db
