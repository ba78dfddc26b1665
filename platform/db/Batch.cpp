#include "platform/db/Batch.h"
#include "platform/db/Query.h"

namespace db {

Batch::Batch(Connection &c, const QString &table, const QStringList &columns)
    : m_c(c), m_table(table), m_columns(columns)
{
    if (columns.isEmpty())
        throw DbError(QStringLiteral("没有要保存的字段"));
}

Batch::~Batch() = default;

void Batch::add(const QVariantList &values)
{
    if (values.size() != m_columns.size())
        throw DbError(QStringLiteral("批量写入的值与字段数不符"));
    m_rows += values;
    if (pending() >= m_groupRows)
        write(pending());
}

int Batch::finish()
{
    if (pending() > 0)
        write(pending());
    return m_written;
}

void Batch::write(int rows)
{
    QStringList params;
    for (int i = 0; i < m_columns.size(); ++i)
        params << QStringLiteral(":v%1").arg(i);
    Query q(m_c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(m_table, m_columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    const int n = int(m_columns.size());
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < n; ++i)
            q.bind(params[i], m_rows[r * n + i]);
        q.exec();
    }
    m_rows.clear();
    m_written += rows;
}

} // namespace db
