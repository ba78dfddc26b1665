#include "sales/SalesTables.h"
#include "core/data/BillSchema.h"

void declareSalesTables(Schema::Catalog &c)
{
    using namespace BillSchema;
    // Sales orders "SD.", deliveries "SX.", returns "ST.".
    for (const char *table : {"SXCHD", "SXCH", "SXTH"}) {
        declareBillHeader(c, QString::fromLatin1(table), QStringLiteral("SXMan"));
        declareBillLines(c, QString::fromLatin1(table));
    }
}
