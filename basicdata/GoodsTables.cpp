/*
 * Declares the goods table, the two price tables, the part of the warehouse table that lookups
 * read, and the goods code column of the bill tables. All of them belong to the account set. The
 * bill tables aren't listed by hand but collected from the bill definitions, so a new bill type is
 * covered without a change here.
 */
#include "basicdata/GoodsTables.h"
#include "core/bill/BillTypes.h"
#include "core/data/BillSchema.h"

using Schema::Scope;

QStringList goodsUsageTables()
{
    // Bill types may share a table, so a name is taken once, compared without case and kept in the
    // spelling and order of its first appearance.
    QStringList tables;
    for (const BillDef &d : BillTypes::all())
        for (const QString &t : d.goodsTables())
            if (!tables.contains(t, Qt::CaseInsensitive))
                tables << t;
    return tables;
}

void declareGoodsTables(Schema::Catalog &c)
{
    // The key on SpCode is what makes a repeated code fail during an import. Columns named by
    // goodsImport must exist here under the same names.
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

    // The unique index, marked by true, is required by the ON CONFLICT (CusCode, SpCode) clauses
    // of CustomPrices; without it those statements fail. It also serves reading one partner's
    // prices, while the second index finds an item's prices across partners.
    c.table(Scope::AccountSet, QStringLiteral("CustomPrice"))
        .text(QStringLiteral("CusCode"), 50).notNull()
        .text(QStringLiteral("SpCode"), 50).notNull()
        .money(QStringLiteral("SpCusPrice"))
        .index(QStringLiteral("UX_CustomPrice_CusSp"), {QStringLiteral("CusCode"), QStringLiteral("SpCode")}, true)
        .index(QStringLiteral("IX_CustomPrice_SpCode"), {QStringLiteral("SpCode")});

    // Built like CustomPrice with the category as owner, since writeRows runs the same statements
    // on both; its unique index is needed for the same reason.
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

    // Uses the same list that goodsUsageTables gives its other callers, so a table reported as
    // using goods also has its goods code declared.
    for (const QString &table : goodsUsageTables()) {
        Schema::Builder b = c.table(Scope::AccountSet, table);
        BillSchema::addGoodsCode(b);
    }
}
