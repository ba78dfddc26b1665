#include "sales/SalesTables.h"
#include "core/data/BillSchema.h"

namespace {

using namespace BillSchema;

void addDate(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.dateTime(name);
}

// The header columns deliveries, returns and orders share beyond every bill's.
Schema::Builder salesHeader(Schema::Catalog &c, const QString &table)
{
    Schema::Builder h = declareBillHeader(c, table, QStringLiteral("SXMan"));
    for (const char *name : {"UnitAddr", "UnitPhone", "UnitMan", "DBillCode", "SXNote"})
        addText(h, QString::fromLatin1(name), 255);
    addBool(h, QStringLiteral("IsOver"));
    addBool(h, QStringLiteral("IsPrint"));
    // Quantities summed exactly: four-place fixed point, as money is.
    addMoney(h, QStringLiteral("BillQty"));
    return h;
}

Schema::Builder salesLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder l = declareBillLines(c, table);
    addGoodsCode(l);
    for (const char *name : {"SpName", "SpKg", "SpDw", "SpNote"})
        addText(l, QString::fromLatin1(name), 255);
    addText(l, QStringLiteral("SpColor"), 50);
    if (!hasColumn(l.table, QStringLiteral("SpQty")))
        l.real(QStringLiteral("SpQty"), QStringLiteral("0"));
    for (const char *name : {"SpPrice", "JK", "JKPrice", "SpMoney"})
        addMoney(l, QString::fromLatin1(name));
    // One line per number: the save replaces a bill's lines by them.
    l.index(QStringLiteral("UX_%1_SH").arg(l.table.name), {QStringLiteral("BillCode"), QStringLiteral("SH")}, true);
    return l;
}

} // namespace

void declareSalesTables(Schema::Catalog &c)
{
    // Deliveries "SX." and returns "ST.": invoice number and settlement type.
    for (const char *table : {"SXCH", "SXTH"}) {
        Schema::Builder h = salesHeader(c, QString::fromLatin1(table));
        addBool(h, QStringLiteral("IsFp"));
        addText(h, QStringLiteral("FpCode"), 50);
        addText(h, QStringLiteral("MoneyType"), 50);
        salesLines(c, QString::fromLatin1(table));
    }

    // Orders "SD.": delivery date, settlement way and what deliveries fulfilled so far.
    Schema::Builder orders = salesHeader(c, QStringLiteral("SXCHD"));
    addDate(orders, QStringLiteral("ODate"));
    addInteger(orders, QStringLiteral("BillType"));
    addText(orders, QStringLiteral("GetWay"), 50);
    if (!hasColumn(orders.table, QStringLiteral("DHState")))
        orders.text(QStringLiteral("DHState"), 50, QStringLiteral("'未到货'"));
    addMoney(orders, QStringLiteral("BillDHQty"));
    Schema::Builder lines = c.table(Schema::Scope::AccountSet, QStringLiteral("SXCHD_2"));
    // The delivery audit names the one order line it fulfils by its ID.
    if (!hasColumn(lines.table, QStringLiteral("ID")))
        lines.autoId(QStringLiteral("ID"));
    salesLines(c, QStringLiteral("SXCHD"));
    addMoney(lines, QStringLiteral("SpDHQty"));
}
