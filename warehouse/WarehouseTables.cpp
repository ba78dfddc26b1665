#include "warehouse/WarehouseTables.h"
#include "core/data/BillSchema.h"

void declareWarehouseTables(Schema::Catalog &c)
{
    using namespace BillSchema;
    // Other stock-in "RK.", other stock-out "CK.", transfers "DB.", stocktaking "PD.".
    const std::pair<const char *, const char *> bills[] = {
        {"SPRK", "RKMan"}, {"SPCK", "CKMan"}, {"CKDB", "DBMan"}, {"KCPD", "PDMan"}};
    for (const auto &[table, handler] : bills) {
        declareBillHeader(c, QString::fromLatin1(table), QString::fromLatin1(handler));
        declareBillLines(c, QString::fromLatin1(table));
    }
    // A transfer moves stock between two warehouses.
    Schema::Builder transfer = c.table(Schema::Scope::AccountSet, QStringLiteral("CKDB"));
    addInteger(transfer, QStringLiteral("OutCK"));
    addInteger(transfer, QStringLiteral("InCK"));
}
