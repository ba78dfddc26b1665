#include "purchasing/PurchasingTables.h"
#include "core/data/BillSchema.h"

void declarePurchasingTables(Schema::Catalog &c)
{
    using namespace BillSchema;
    // Purchase orders "JD.", receipts "JH.", returns "TH.".
    declareBillHeader(c, QStringLiteral("CKJHD"), QStringLiteral("JhMan"))
        .dateTime(QStringLiteral("ODate"))
        .text(QStringLiteral("DHState"), 50)
        .real(QStringLiteral("BillQty"), QStringLiteral("0"))
        .real(QStringLiteral("BillDHQty"), QStringLiteral("0"));
    declareBillLines(c, QStringLiteral("CKJHD"));
    declareBillHeader(c, QStringLiteral("CKJH"), QStringLiteral("JhMan"));
    declareBillLines(c, QStringLiteral("CKJH"));
    declareBillHeader(c, QStringLiteral("CKTH"), QStringLiteral("ThMan"));
    declareBillLines(c, QStringLiteral("CKTH"));
}
