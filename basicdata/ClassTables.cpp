#include "basicdata/ClassTables.h"

void declareClassTables(Schema::Catalog &c)
{
    // One layout for all three: a category under its parent (0: top level).
    for (const char *table : {"ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"}) {
        c.table(Schema::Scope::AccountSet, QString::fromLatin1(table))
            .autoId(QStringLiteral("MainID"))
            .integer(QStringLiteral("ParentID"), QStringLiteral("0"))
            .text(QStringLiteral("ClassName"), 50);
    }
}
