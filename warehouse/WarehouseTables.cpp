#include "warehouse/WarehouseTables.h"
#include "core/data/BillSchema.h"

namespace {

using namespace BillSchema;

void addBool(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.boolean(name, 0);
}

void addReal(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.real(name, QStringLiteral("0"));
}

// Lines of the stock layout: goods texts, the quantities and figures of the bill, a note;
// one row per (BillCode, SH).
Schema::Builder declareLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder l = declareBillLines(c, table);
    const QString unique = QStringLiteral("UX_%1_2_SH").arg(table);
    bool have = false;
    for (const Schema::Index &i : l.table.indexes)
        have = have || i.name.compare(unique, Qt::CaseInsensitive) == 0;
    if (!have)
        l.index(unique, {QStringLiteral("BillCode"), QStringLiteral("SH")}, true);
    addGoodsCode(l);
    for (const char *col : {"SpName", "SpKg", "SpDw", "SpNote"})
        addText(l, QString::fromLatin1(col), 255);
    addText(l, QStringLiteral("SpColor"), 50);
    return l;
}

// A header of a stock bill: handler, summary and remark, figures, print flag.
Schema::Builder declareHeader(Schema::Catalog &c, const QString &table, const QString &man,
                              std::initializer_list<const char *> notes)
{
    Schema::Builder h = declareBillHeader(c, table, man);
    for (const char *n : notes)
        addText(h, QString::fromLatin1(n), 255);
    addMoney(h, QStringLiteral("BillQty"));
    addBool(h, QStringLiteral("IsPrint"));
    return h;
}

} // namespace

void declareWarehouseTables(Schema::Catalog &c)
{
    // Other stock-in "RK." and other stock-out "CK.": a reason from the in/out type list,
    // floating quantities with price and amount.
    for (const auto &[table, man, note, remark] :
         {std::tuple{"SPRK", "RKMan", "RKNote", "RKRemark"}, std::tuple{"SPCK", "CKMan", "CKNote", "CKRemark"}}) {
        Schema::Builder h = declareHeader(c, QString::fromLatin1(table), QString::fromLatin1(man), {note, remark});
        addText(h, QStringLiteral("InOutType"), 50);
        Schema::Builder l = declareLines(c, QString::fromLatin1(table));
        addReal(l, QStringLiteral("SpQty"));
        addMoney(l, QStringLiteral("SpPrice"));
        addMoney(l, QStringLiteral("SpMoney"));
    }

    // Stocktaking "PD.": counted, book and difference, each a four-place quantity, so the
    // difference posted is exactly counted - book.
    declareHeader(c, QStringLiteral("KCPD"), QStringLiteral("PDMan"), {"PDNote", "PDRemark"});
    Schema::Builder count = declareLines(c, QStringLiteral("KCPD"));
    for (const char *q : {"SpPDQty", "SpSysQty", "SpQty"})
        addMoney(count, QString::fromLatin1(q));

    // Transfers "DB." move stock from OutCK to InCK; the warehouses' names are copied.
    Schema::Builder transfer = declareHeader(c, QStringLiteral("CKDB"), QStringLiteral("DBMan"), {"DBNote"});
    addInteger(transfer, QStringLiteral("OutCK"));
    addInteger(transfer, QStringLiteral("InCK"));
    addText(transfer, QStringLiteral("OutCKName"), 50);
    addText(transfer, QStringLiteral("InCKName"), 50);
    Schema::Builder moved = declareLines(c, QStringLiteral("CKDB"));
    for (const char *m : {"SpQty", "SpPrice", "SpMoney"})
        addMoney(moved, QString::fromLatin1(m));
}
