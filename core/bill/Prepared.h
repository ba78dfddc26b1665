#pragma once
#include "platform/db/Query.h"

#include <QSqlError>
#include <QSqlQuery>

// A statement run once per line of a bill: prepared once, then run again with new values.
class Prepared {
public:
    Prepared(db::Connection &c, const QString &sql) : m_c(c), m_q(c.database())
    {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(sql))
            throw db::DbError(m_q.lastError().text().trimmed());
    }
    Prepared &bind(const QString &name, const QVariant &value)
    {
        m_q.bindValue(name, db::toEngineValue(m_c.engine(), value));
        return *this;
    }
    Prepared &bind(const QString &name, const db::Money &value) { return bind(name, value.toVariant()); }
    Prepared &bind(const QString &name, const QString &value) { return bind(name, QVariant(value)); }
    Prepared &bind(const QString &name, int value) { return bind(name, QVariant(value)); }
    Prepared &bind(const QString &name, double value) { return bind(name, QVariant(value)); }
    // Runs the statement; throws DbError. The affected row count (-1 for a select).
    int exec()
    {
        if (!m_q.exec())
            throw db::DbError(m_q.lastError().text().trimmed());
        return m_q.isSelect() ? -1 : m_q.numRowsAffected();
    }
    bool next() { return m_q.next(); }
    QVariant value(int i) const { return m_q.value(i); }

private:
    db::Connection &m_c;
    QSqlQuery m_q;
};
