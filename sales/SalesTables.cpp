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
    // What the open-order list of the order picker reads.
    Schema::Builder orders = c.table(Schema::Scope::AccountSet, QStringLiteral("SXCHD"));
    orders.dateTime(QStringLiteral("ODate"))
        .text(QStringLiteral("DHState"), 50)
        .real(QStringLiteral("BillQty"), QStringLiteral("0"))
        .real(QStringLiteral("BillDHQty"), QStringLiteral("0"));
}
