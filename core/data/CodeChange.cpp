/*
 * Runs one UPDATE for each pair of column and table and adds up the rows they report.
 */
#include "core/data/CodeChange.h"
#include "core/data/Schema.h"

namespace CodeChange {

int renameEverywhere(db::Connection &c, const QStringList &columns, const QString &oldCode, const QString &newCode)
{
    int changed = 0;
    db::Transaction t(c);
    // A row holding the old code in two of the columns is updated twice and counts twice.
    for (const QString &column : columns)
        for (const QString &table : Schema::tablesWithColumn(column))
            // Names come from the catalogue; both codes are bound.
            changed += c.exec(QStringLiteral("UPDATE %1 SET %2 = :new WHERE %2 = :old").arg(table, column),
                              {{":new", newCode}, {":old", oldCode}});
    t.commit();
    return changed;
}

} // namespace CodeChange
