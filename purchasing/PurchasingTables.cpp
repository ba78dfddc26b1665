#include "purchasing/PurchasingTables.h"
#include "core/data/BillSchema.h"

namespace {

using namespace BillSchema;

// The columns a purchase receipt and a purchase return share.
void declareTradeHeader(Schema::Catalog &c, const QString &table, const QString &man, const QString &note)
{
    Schema::Builder h = declareBillHeader(c, table, man);
    for (const char *col : {"UnitAddr", "UnitPhone", "UnitMan", "DBillCode"})
        addText(h, QString::fromLatin1(col), 255);
    addText(h, QStringLiteral("MoneyType"), 50);
    addMoney(h, QStringLiteral("BillQty"));
    addText(h, note, 255);
    addText(h, QStringLiteral("FpCode"), 50);
    for (const char *col : {"IsFp", "IsOver", "IsPrint"})
        addBool(h, QString::fromLatin1(col));
}

// Lines of every purchase bill: numbered by SH, one row per number.
Schema::Builder declareLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder l = declareBillLines(c, table);
    l.index(QStringLiteral("IX_%1_2_BillCode").arg(table), {QStringLiteral("BillCode"), QStringLiteral("SH")}, true);
    addGoodsCode(l);
    l.text(QStringLiteral("SpCode"), 255);
    for (const char *col : {"SpName", "SpKg", "SpDw", "SpNote"})
        addText(l, QString::fromLatin1(col), 255);
    addText(l, QStringLiteral("SpColor"), 50);
    for (const char *col : {"SpPrice", "JKPrice", "SpMoney"})
        addMoney(l, QString::fromLatin1(col));
    return l;
}

} // namespace

void declarePurchasingTables(Schema::Catalog &c)
{
    // Purchase receipts "JH." and returns "TH.": line quantities are floating point.
    declareTradeHeader(c, QStringLiteral("CKJH"), QStringLiteral("JhMan"), QStringLiteral("JhNote"));
    declareLines(c, QStringLiteral("CKJH")).real(QStringLiteral("SpQty"), QStringLiteral("0"))
        .money(QStringLiteral("JK"), QStringLiteral("1"));
    declareTradeHeader(c, QStringLiteral("CKTH"), QStringLiteral("ThMan"), QStringLiteral("ThNote"));
    declareLines(c, QStringLiteral("CKTH")).real(QStringLiteral("SpQty"), QStringLiteral("0"))
        .money(QStringLiteral("JK"), QStringLiteral("1"));

    // Purchase orders "JD.": ordered and received quantities are fixed point, so the
    // delivery state compares them exactly. Texts copied from the supplier are as wide as
    // the receipt's, which copies them on.
    Schema::Builder o = declareBillHeader(c, QStringLiteral("CKJHD"), QStringLiteral("JhMan"));
    for (const char *col : {"UnitAddr", "UnitPhone", "UnitMan", "JhNote"})
        addText(o, QString::fromLatin1(col), 255);
    addText(o, QStringLiteral("FKWay"), 50);
    addText(o, QStringLiteral("DHState"), 50);
    addText(o, QStringLiteral("DBillCode"), 50);
    o.dateTime(QStringLiteral("ODate"));
    o.money(QStringLiteral("BillQty"), QStringLiteral("0"));
    o.money(QStringLiteral("BillDHQty"), QStringLiteral("0"));
    for (const char *col : {"IsOver", "IsPrint"})
        addBool(o, QString::fromLatin1(col));
    Schema::Builder ol = declareLines(c, QStringLiteral("CKJHD"));
    // Each order line carries a row id of its own, as the sales orders' lines do.
    if (!hasColumn(ol.table, QStringLiteral("ID")))
        ol.autoId(QStringLiteral("ID"));
    ol.money(QStringLiteral("SpQty"), QStringLiteral("0"))
        .money(QStringLiteral("SpDHQty"), QStringLiteral("0"))
        .real(QStringLiteral("JK"), QStringLiteral("1"));
}
