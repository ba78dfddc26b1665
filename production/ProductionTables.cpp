#include "production/ProductionTables.h"
#include "core/data/BillSchema.h"

#include <array>

namespace {
using namespace BillSchema;

// The product block of a BOM, assembly or disassembly header.
void addProduct(Schema::Builder &b)
{
    addGoodsCode(b);
    for (const char *t : {"SpName", "SpKg", "SpColor", "SpDW", "SpNote"})
        addText(b, QString::fromLatin1(t), 50);
    for (const char *m : {"SpQty", "SpPrice", "SpMoney"})
        addMoney(b, QString::fromLatin1(m));
}

// Goods lines: goods texts, quantity, price, amount, note; one row per (BillCode, SH).
Schema::Builder addGoodsLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder b = declareBillLines(c, table);
    addGoodsCode(b);
    for (const char *t : {"SpName", "SpColor", "SpKg", "SpDw"})
        addText(b, QString::fromLatin1(t), 50);
    for (const char *m : {"SpQty", "SpPrice", "SpMoney"})
        addMoney(b, QString::fromLatin1(m));
    addText(b, QStringLiteral("SpNote"), 255);
    bool have = false;
    const QString unique = QStringLiteral("UX_%1_2_SH").arg(table);
    for (const Schema::Index &i : b.table.indexes)
        have = have || i.name.compare(unique, Qt::CaseInsensitive) == 0;
    if (!have)
        b.index(unique, {QStringLiteral("BillCode"), QStringLiteral("SH")}, true);
    return b;
}
} // namespace

void declareProductionTables(Schema::Catalog &c)
{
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
    // Material issue: out of CKid into inCKID; material return: into CKid out of outCKID.
    // Both name the taker or returner, the department and the quantity total.
    const std::pair<const char *, std::array<const char *, 3>> materials[] = {
        {"LRCH", {"LRMan", "CKNote", "inCKID"}}, {"TLRK", {"TLMan", "RKNote", "outCKID"}}};
    for (const auto &[table, cols] : materials) {
        Schema::Builder h = c.table(Schema::Scope::AccountSet, QString::fromLatin1(table));
        addText(h, QString::fromLatin1(cols[0]), 50);
        addText(h, QString::fromLatin1(cols[1]), 255);
        addInteger(h, QString::fromLatin1(cols[2]));
        addInteger(h, QStringLiteral("DepotID"));
        addMoney(h, QStringLiteral("BillQty"));
        addGoodsLines(c, QString::fromLatin1(table));
    }

    // A BOM, an assembly and a disassembly each name one product in the header.
    Schema::Builder bom = c.table(Schema::Scope::AccountSet, QStringLiteral("BOM"));
    addText(bom, QStringLiteral("BomNote"), 255);
    addProduct(bom);
    addGoodsLines(c, QStringLiteral("BOM"));
    for (const char *table : {"SPZZ", "SPCX"}) {
        Schema::Builder h = c.table(Schema::Scope::AccountSet, QString::fromLatin1(table));
        addProduct(h);
        Schema::Builder l = addGoodsLines(c, QString::fromLatin1(table));
        addInteger(l, QStringLiteral("CKID"));
    }
}
