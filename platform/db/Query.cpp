#include "platform/db/Query.h"

#include <QSqlError>
#include <QSqlRecord>

namespace db {

QVariant toEngineValue(Engine engine, const QVariant &value)
{
    if (!value.isValid())
        return value;
    const int type = value.typeId();
    if (value.isNull()) {
        return engine == Engine::PostgreSQL && type == QMetaType::Bool ? QVariant(QMetaType(QMetaType::Bool))
                                                                       : value;
    }
    if (engine == Engine::SQLite) {
        switch (type) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        default:
            return value;
        }
    }
    if (type == QMetaType::QDateTime) {
        // Stored as local wall-clock time, without a zone.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value;
}

QDateTime variantToDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        QDateTime dt = v.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss",
                            "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

bool variantToBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("-1") || s == QLatin1String("true")
            || s == QLatin1String("t");
    }
    return v.toLongLong() != 0 || v.toBool();
}

namespace {
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// ":name" and "name" both name the placeholder ":name".
bool sameHolder(const QString &key, const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? key == name : QStringView(key).mid(1) == name;
}
} // namespace

QString toPositional(const QString &sql, QStringList *holders)
{
    QString out;
    out.reserve(sql.size());
    bool inQuote = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar ch = sql[i];
        // "::" is PostgreSQL's cast, never a placeholder.
        if (ch == QLatin1Char(':') && !inQuote && (i == 0 || sql[i - 1] != QLatin1Char(':')) && i + 1 < n
            && isNameChar(sql[i + 1])) {
            qsizetype end = i + 2;
            while (end < n && isNameChar(sql[end]))
                ++end;
            holders->append(sql.mid(i, end - i));
            out += QLatin1Char('?');
            i = end;
            continue;
        }
        if (ch == QLatin1Char('\''))
            inQuote = !inQuote;
        out += ch;
        ++i;
    }
    return out;
}

Query::Query(Connection &c, const QString &sql) : m_c(c), m_q(c.database())
{
    if (!sql.isEmpty())
        prepare(sql);
}

Query &Query::prepare(const QString &sql)
{
    m_sql = sql;
    m_binds.clear();
    m_fields.clear();
    m_holders.clear();
    m_holderSlot.clear();
    m_positional.clear();
    m_q = QSqlQuery(m_c.database());
    m_q.setForwardOnly(true);
    m_prepared = false;
    m_onEngine = false;
    return *this;
}

int Query::slotOf(const QString &name)
{
    for (int i = 0; i < int(m_binds.size()); ++i)
        if (sameHolder(m_binds[i].first, name))
            return i;
    return -1;
}

Query &Query::bind(const QString &name, const QVariant &value)
{
    const int at = slotOf(name);
    if (at >= 0) {
        m_binds[at].second = value;
        return *this;
    }
    m_binds.emplace_back(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
    m_holderSlot.clear();   // a new name: placeholders are matched again
    return *this;
}

Query &Query::binds(const Binds &values)
{
    for (const auto &b : values)
        bind(b.first, b.second);
    return *this;
}

int Query::exec()
{
    if (!m_c.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    bool again = false;
    if (m_binds.empty()) {
        // Statements without values run directly: PostgreSQL cannot prepare SET or DDL.
        m_fields.clear();
        m_onEngine = false;
        m_q = QSqlQuery(m_c.database());
        m_q.setForwardOnly(true);
        if (!m_q.exec(m_sql))
            throw DbError(m_q.lastError().text().trimmed());
    } else {
        // Prepared once; running it again only binds the new values.
        again = m_onEngine;
        if (!m_onEngine) {
            m_fields.clear();
            m_holders.clear();
            m_positional = toPositional(m_sql, &m_holders);
            m_q = QSqlQuery(m_c.database());
            m_q.setForwardOnly(true);
            if (!m_q.prepare(m_positional))
                throw DbError(m_q.lastError().text().trimmed());
            m_onEngine = true;
            m_holderSlot.clear();
        }
        if (m_holderSlot.size() != std::size_t(m_holders.size())) {
            m_holderSlot.resize(m_holders.size());
            for (int i = 0; i < m_holders.size(); ++i)
                m_holderSlot[i] = slotOf(m_holders[i]);
        }
        const Engine engine = m_c.engine();
        for (int i = 0; i < int(m_holderSlot.size()); ++i) {
            const int slot = m_holderSlot[i];
            m_q.bindValue(i, slot >= 0 ? toEngineValue(engine, m_binds[slot].second) : QVariant());
        }
        if (!m_q.exec()) {
            m_onEngine = false;   // prepared afresh next time, as after any failure
            throw DbError(m_q.lastError().text().trimmed());
        }
    }
    m_prepared = true;
    if (!again)
        buildFieldIndex();
    return m_q.isSelect() ? -1 : m_q.numRowsAffected();
}

void Query::buildFieldIndex()
{
    const QSqlRecord rec = m_q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString key = rec.fieldName(i).toLower();
        if (!m_fields.contains(key))
            m_fields.insert(key, i);
    }
}

bool Query::next()
{
    return m_prepared && m_q.next();
}

int Query::fieldCount() const { return m_q.record().count(); }

QStringList Query::fieldNames() const
{
    QStringList names;
    const QSqlRecord rec = m_q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

int Query::indexOf(const QString &field) const
{
    return m_fields.value(field.toLower(), -1);
}

QVariant Query::value(int index) const { return m_q.value(index); }

QVariant Query::value(const QString &field) const
{
    const int i = indexOf(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(field));
    return m_q.value(i);
}

bool Query::toBool(const QString &field) const { return variantToBool(value(field)); }

QDateTime Query::dateTime(const QString &field) const { return variantToDateTime(value(field)); }

} // namespace db
