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
    // Material issue and return move stock between two warehouses; assembly and disassembly
    // parts each have a warehouse of their own.
    Schema::Builder issue = c.table(Schema::Scope::AccountSet, QStringLiteral("LRCH"));
    addInteger(issue, QStringLiteral("inCKID"));
    Schema::Builder back = c.table(Schema::Scope::AccountSet, QStringLiteral("TLRK"));
    addInteger(back, QStringLiteral("outCKID"));
    for (const char *lines : {"SPZZ_2", "SPCX_2"}) {
        Schema::Builder b = c.table(Schema::Scope::AccountSet, QString::fromLatin1(lines));
        addInteger(b, QStringLiteral("CKID"));
    }
}
