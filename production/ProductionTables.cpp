#include "production/ProductionTables.h"
#include "core/data/BillSchema.h"

void declareProductionTables(Schema::Catalog &c)
{
    using namespace BillSchema;
    // Bills of materials "PL.", material issue "LR.", material return "TL.", assembly "ZZ.",
    // disassembly "CX.".
    const std::pair<const char *, const char *> bills[] = {
        {"BOM", "Man"}, {"LRCH", "Man"}, {"TLRK", "Man"}, {"SPZZ", "ZZMan"}, {"SPCX", "ZZMan"}};
    for (const auto &[table, handler] : bills) {
        declareBillHeader(c, QString::fromLatin1(table), QString::fromLatin1(handler));
        declareBillLines(c, QString::fromLatin1(table));
    }
}
