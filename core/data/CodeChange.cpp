#include "core/data/CodeChange.h"
#include "core/data/Schema.h"

namespace CodeChange {

int renameEverywhere(db::Connection &c, const QStringList &columns, const QString &oldCode, const QString &newCode)
{
    db::Transaction t(c);
    int changed = 0;
    // Names come from the catalogue, never from input.
    for (const Schema::Table &table : Schema::catalog().tables(Schema::Scope::AccountSet))
        for (const Schema::Column &col : table.columns)
            if (columns.contains(col.name, Qt::CaseInsensitive))
                changed += c.exec(QStringLiteral("UPDATE %1 SET %2 = :new WHERE %2 = :old").arg(table.name, col.name),
                                  {{QStringLiteral(":new"), newCode}, {QStringLiteral(":old"), oldCode}});
    t.commit();
    return changed;
}

} // namespace CodeChange
