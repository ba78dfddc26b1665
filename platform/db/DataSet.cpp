#include "platform/db/DataSet.h"

#include <QCollator>
#include <numeric>

namespace db {

DataSet &DataSet::bind(const QString &name, const QVariant &value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &b : m_binds) {
        if (b.first == key) {
            b.second = value;
            return *this;
        }
    }
    m_binds.emplace_back(key, value);
    return *this;
}

void DataSet::Open()
{
    if (!m_conn)
        throw DbError(QStringLiteral("数据集没有连接"));
    Close();
    Query q(*m_conn, m_sql);
    q.binds(m_binds);
    q.exec();
    m_fields = q.fieldNames();
    const int n = m_fields.size();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        m_rows.push_back(std::move(row));
    }
    m_active = true;
    First();
}

void DataSet::Close()
{
    m_active = false;
    m_rows.clear();
    m_fields.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_sortField.clear();
    m_sortDesc = false;
}

void DataSet::setCur(int row)
{
    if (m_rows.empty()) {
        m_cur = -1;
        m_eof = m_bof = true;
        return;
    }
    m_cur = std::clamp(row, 0, int(m_rows.size()) - 1);
    m_eof = m_bof = false;
}

void DataSet::First() { setCur(0); }
void DataSet::Last() { setCur(int(m_rows.size()) - 1); }

void DataSet::Next()
{
    if (m_rows.empty() || m_cur >= int(m_rows.size()) - 1) {
        m_eof = true;
        return;
    }
    ++m_cur;
    m_bof = false;
}

void DataSet::Prior()
{
    if (m_rows.empty() || m_cur <= 0) {
        m_bof = true;
        return;
    }
    --m_cur;
    m_eof = false;
}

void DataSet::MoveBy(int n)
{
    for (; n > 0; --n) Next();
    for (; n < 0; ++n) Prior();
}

void DataSet::setRecNo(int row) { setCur(row); }

int DataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSet::FieldByName(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(name));
    if (m_cur < 0)
        return {};
    return m_rows[m_cur][i];
}

QVariant DataSet::Value(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

bool DataSet::Locate(const QString &field, const QVariant &value, bool caseInsensitive)
{
    const int col = FieldIndex(field);
    if (col < 0)
        return false;
    const QString wanted = value.toString();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QVariant &v = m_rows[r][col];
        const bool match = caseInsensitive ? v.toString().compare(wanted, Qt::CaseInsensitive) == 0
                                           : v.toString() == wanted;
        if (match) {
            setCur(r);
            return true;
        }
    }
    return false;
}

void DataSet::Sort(const QString &field, bool descending)
{
    const int col = FieldIndex(field);
    if (col < 0)
        return;
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    auto less = [&](int a, int b) {
        const QVariant &x = m_rows[a][col];
        const QVariant &y = m_rows[b][col];
        if (x.isNull() != y.isNull())
            return x.isNull();
        bool okx = false, oky = false;
        const int tx = x.typeId();
        if (tx == QMetaType::QString || tx == QMetaType::QByteArray) {
            return collator.compare(x.toString(), y.toString()) < 0;
        }
        const double dx = x.toDouble(&okx), dy = y.toDouble(&oky);
        if (okx && oky)
            return dx < dy;
        return collator.compare(x.toString(), y.toString()) < 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? less(b, a) : less(a, b);
    });
    std::vector<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    int newCur = -1;
    for (int i = 0; i < int(order.size()); ++i) {
        if (order[i] == m_cur)
            newCur = i;
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(sorted);
    m_sortField = field;
    m_sortDesc = descending;
    setCur(newCur < 0 ? 0 : newCur);
}

} // namespace db
