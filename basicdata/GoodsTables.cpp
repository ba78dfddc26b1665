#include "basicdata/GoodsTables.h"
#include "core/data/BillSchema.h"

using Schema::Scope;

const QStringList &goodsUsageTables()
{
    static const QStringList tables = {
        QStringLiteral("CKJH_2"), QStringLiteral("CKTH_2"), QStringLiteral("SXCH_2"),  QStringLiteral("SXTH_2"),
        QStringLiteral("SPRK_2"), QStringLiteral("SPCK_2"), QStringLiteral("KCPD_2"),  QStringLiteral("CKJHD_2"),
        QStringLiteral("SXCHD_2"), QStringLiteral("CKDB_2"), QStringLiteral("SPZZ"),   QStringLiteral("SPZZ_2"),
        QStringLiteral("SPCX"),   QStringLiteral("SPCX_2"), QStringLiteral("LRCH_2"),  QStringLiteral("TLRK_2"),
        QStringLiteral("BOM"),    QStringLiteral("BOM_2")};
    return tables;
}

void declareGoodsTables(Schema::Catalog &c)
{
    c.table(Scope::AccountSet, QStringLiteral("ZlSpInfo"))
        .text(QStringLiteral("SpCode"), 50).notNull()
        .text(QStringLiteral("SpName"), 50)
        .text(QStringLiteral("SpKg"), 50)
        .text(QStringLiteral("SpDw"), 255)
        .integer(QStringLiteral("ClassID"))
        .money(QStringLiteral("SpPrice"), QStringLiteral("0"))
        .money(QStringLiteral("SpOutPrice"), QStringLiteral("0"))
        .text(QStringLiteral("SpNote"), 255)
        .real(QStringLiteral("SpCount"), QStringLiteral("0"))
        .dateTime(QStringLiteral("InputDate"))
        .dateTime(QStringLiteral("LastModDate"))
        .text(QStringLiteral("OperMan"), 255)
        .text(QStringLiteral("SpState"), 255)
        .money(QStringLiteral("SpCosPrice"), QStringLiteral("0"))
        .real(QStringLiteral("SpLow"), QStringLiteral("0"))
        .real(QStringLiteral("SpHi"), QStringLiteral("0"))
        .text(QStringLiteral("SpColor"), 50)
        .text(QStringLiteral("SpPinPai"), 50)
        .text(QStringLiteral("SpSN"), 50)
        .text(QStringLiteral("IMCode"), 20)
        .key({QStringLiteral("SpCode")})
        .index(QStringLiteral("IX_ZlSpInfo_ClassID"), {QStringLiteral("ClassID")})
        .index(QStringLiteral("IX_ZlSpInfo_SpSN"), {QStringLiteral("SpSN")});

    c.table(Scope::AccountSet, QStringLiteral("CustomPrice"))
        .text(QStringLiteral("CusCode"), 50).notNull()
        .text(QStringLiteral("SpCode"), 50).notNull()
        .money(QStringLiteral("SpCusPrice"))
        .index(QStringLiteral("UX_CustomPrice_CusSp"), {QStringLiteral("CusCode"), QStringLiteral("SpCode")}, true)
        .index(QStringLiteral("IX_CustomPrice_SpCode"), {QStringLiteral("SpCode")});

    c.table(Scope::AccountSet, QStringLiteral("ClassPrice"))
        .integer(QStringLiteral("ClassID")).notNull()
        .text(QStringLiteral("SpCode"), 50).notNull()
        .money(QStringLiteral("SpClassPrice"))
        .index(QStringLiteral("UX_ClassPrice_ClassSp"), {QStringLiteral("ClassID"), QStringLiteral("SpCode")}, true)
        .index(QStringLiteral("IX_ClassPrice_SpCode"), {QStringLiteral("SpCode")});

    // Warehouses: what the stock lookups read; the warehouse page declares the rest.
    c.table(Scope::AccountSet, QStringLiteral("ZlCKInfo"))
        .autoId(QStringLiteral("ID"))
        .text(QStringLiteral("CKName"), 50);

    for (const QString &table : goodsUsageTables()) {
        Schema::Builder b = c.table(Scope::AccountSet, table);
        BillSchema::addGoodsCode(b);
    }
}
