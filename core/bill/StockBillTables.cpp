#include "core/bill/StockBillTables.h"
#include "core/bill/BillDef.h"
#include "core/data/BillSchema.h"

#include <algorithm>
#include <vector>

void declareStockBillTables(Schema::Catalog &c, const BillDef &d)
{
    using namespace BillSchema;
    const StockForm &f = *d.stockForm;
    Schema::Builder h = declareBillHeader(c, d.table, d.handlerColumn);
    for (const QString &text : {f.noteColumn, d.remarkColumn})
        if (!text.isEmpty())
            addText(h, text, 255);
    addMoney(h, QStringLiteral("BillQty"));
    addBool(h, QStringLiteral("IsPrint"));
    if (!f.typeBox.isEmpty())
        addText(h, QStringLiteral("InOutType"), 50);
    // Stored in the order the books' files have always had: the warehouse a new bill starts
    // from (the default one) before the other, whatever order the form checks them in.
    std::vector<const StockForm::WarehouseBox *> stored;
    for (const StockForm::WarehouseBox &w : f.warehouses)
        stored.push_back(&w);
    std::stable_partition(stored.begin(), stored.end(), [](const StockForm::WarehouseBox *w) { return w->takesDefault; });
    for (const StockForm::WarehouseBox *w : stored)
        addInteger(h, w->column);
    for (const StockForm::WarehouseBox *w : stored)
        if (!w->nameColumn.isEmpty())
            addText(h, w->nameColumn, 50);

    // One row per (BillCode, SH): goods texts, the line's figures, a note.
    Schema::Builder l = declareBillLines(c, d.table);
    const QString unique = QStringLiteral("UX_%1_2_SH").arg(d.table);
    bool have = false;
    for (const Schema::Index &i : l.table.indexes)
        have = have || i.name.compare(unique, Qt::CaseInsensitive) == 0;
    if (!have)
        l.index(unique, {QStringLiteral("BillCode"), QStringLiteral("SH")}, true);
    addGoodsCode(l);
    for (const char *col : {"SpName", "SpKg", "SpDw", "SpNote"})
        addText(l, QString::fromLatin1(col), 255);
    addText(l, QStringLiteral("SpColor"), 50);
    for (const BillLineColumn &col : d.lineColumns) {
        if (col.field.isEmpty() || !col.numeric())
            continue;
        if (f.floatingQuantity && col.kind == BillLineColumn::Quantity)
            addReal(l, col.field);
        else
            addMoney(l, col.field);
    }
}
