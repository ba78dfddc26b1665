/*
 * Builds and counts table rows for the tests, using the schema catalogue to find which columns a
 * row cannot do without.
 */
#pragma once
#include "core/data/Schema.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

// Rows for the master-data tests: a row of any table naming a value in one column, the
// required columns filled with something.
inline void insertNaming(db::Connection &c, const QString &table, const QString &column, const QVariant &value)
{
    // For a table the catalogue does not know this is null, and the row is then inserted with the
    // named column alone.
    const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, table);
    QStringList cols{column}, params{QStringLiteral(":v")};
    db::Binds binds{{QStringLiteral(":v"), value}};
    if (t) {
        int n = 0;
        for (const Schema::Column &col : t->columns) {
            // The named column already has its value; listing it twice would make the INSERT fail.
            if (!col.notNull || col.name.compare(column, Qt::CaseInsensitive) == 0)
                continue;
            const QString p = QStringLiteral(":r%1").arg(n++);
            cols << col.name;
            params << p;
            const bool number = col.type == Schema::Type::Integer || col.type == Schema::Type::Float
                || col.type == Schema::Type::Money;
            // n has already moved on here, so the first filler is bound as :r0 but reads "R-1" in
            // a text column.
            binds.emplace_back(p, number ? QVariant(1) : QVariant(QStringLiteral("R-%1").arg(n)));
        }
    }
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
           binds);
}

inline int countOf(db::Connection &c, const QString &table, const QString &where = QString(), const db::Binds &binds = {})
{
    // Without a condition the whole table is counted.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                    binds)
        .toInt();
}
