/*
 * Answers questions about a bill type from its BillDef and builds the pieces that such
 * descriptions share. The table and warehouse queries prefer what `keeps` states and otherwise
 * work the answer out from stockLegs and lineColumns. Results are computed afresh on each call, so
 * they follow later changes to the description. A bill type typically starts from namedBill and
 * adds a line layout and its matching entry form; the field names in the two must agree, since
 * Enter routes refer to columns by name.
 */
#include "core/bill/BillDef.h"

#include <algorithm>

int BillDef::lineColumnOf(const QString &field) const
{
    // Vector index 0 is grid column 1, as grid column 0 holds the line number. In the trade layout
    // SpQty sits at index 5, so the result is 6. Case is ignored.
    for (size_t i = 0; i < lineColumns.size(); ++i)
        if (lineColumns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

int BillDef::entryColumnOf(const QString &name) const
{
    for (size_t i = 0; i < lineColumns.size(); ++i) {
        const BillLineColumn &c = lineColumns[i];
        // A title counts only where the column has no field. In the trade layout "JK" gives 8, but
        // its title "折扣" gives 0.
        if ((c.field.isEmpty() ? c.title : c.field).compare(name, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    return 0;
}

QStringList BillDef::goodsTables() const
{
    // A stated list replaces the derived one completely; the two are not merged.
    if (!keeps.goods.isEmpty())
        return keeps.goods;
    QStringList out;
    // Several header legs still add the header table once. A CKJH bill with such a leg and an
    // SpCode line column gives CKJH, then CKJH_2.
    for (const StockLeg &l : stockLegs)
        if (l.fromHeader && !out.contains(table))
            out << table;
    // Both tests are needed: a lineless bill has no lines table, and lines without SpCode name no
    // goods.
    if (!lineless && lineColumnOf(QStringLiteral("SpCode")) > 0)
        out << linesTable();
    return out;
}

std::vector<std::pair<QString, QString>> BillDef::warehouseColumns() const
{
    if (!keeps.warehouses.empty())
        return keeps.warehouses;
    std::vector<std::pair<QString, QString>> out;
    for (const StockLeg &l : stockLegs) {
        const std::pair<QString, QString> c{l.warehouseFromLine ? linesTable() : table, l.warehouseColumn};
        // Legs sharing a table and column give one pair. Two legs on the header's CKid yield a
        // single entry, and the order of first appearance is kept.
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    }
    return out;
}

QString BillDef::stockRowColumn() const
{
    // Tested first, so noStockRow wins even when a stockRow column is also given.
    if (keeps.noStockRow)
        return {};
    if (!keeps.stockRow.isEmpty())
        return keeps.stockRow;
    // Takes the first leg with its warehouse in the header and its quantities in the lines; legs
    // of other shapes are passed over.
    for (const StockLeg &l : stockLegs)
        if (!l.warehouseFromLine && !l.fromHeader)
            return l.warehouseColumn;
    return {};
}

BillDef::Texts BillDef::resolvedTexts() const
{
    // Works on a copy, so `texts` keeps its blanks and later changes to billName still reach the
    // defaults.
    Texts t = texts;
    auto fill = [](QString &s, const QString &def) {
        if (s.isEmpty())
            s = def;
    };
    // Must be filled before the next two, which fall back on it. A custom noRow therefore also
    // serves viewing and deleting. With billName "采购入库单" the default reads "当前没有采购入库单记录。".
    fill(t.noRow, QStringLiteral("当前没有%1记录。").arg(billName));
    fill(t.viewNoRow, t.noRow);
    fill(t.deleteNoRow, t.noRow);
    fill(t.auditedEdit, QStringLiteral("已审核单据不能修改，请去审后再修改。"));
    fill(t.blankCode, QStringLiteral("单据编号不能为空。"));
    fill(t.auditedDelete, QStringLiteral("已审核的单据不能删除，请去审后再删除。"));
    fill(t.deleteQuestion, QStringLiteral("是否真的要删除当前选中的%1？").arg(billName));
    // The text supplies the "据" itself, so a billName ending in "单" reads as "单据": "采购入库单" gives
    // "当前没有采购入库单据。".
    fill(t.auditNoRow, QStringLiteral("当前没有%1据。").arg(billName));
    fill(t.alreadyAudited, QStringLiteral("单据已经处于审核状态，不需再执行此操作。"));
    fill(t.auditOk, QStringLiteral("单据审核成功。"));
    fill(t.auditFailed, QStringLiteral("单据审核失败。"));
    fill(t.unauditNoRow, QStringLiteral("没有%1据。").arg(billName));
    fill(t.alreadyUnaudited, QStringLiteral("单据已经处于未审核状态，不需再执行此操作。"));
    fill(t.unauditBlocked, QStringLiteral("单据去审失败，已发生收付款记录，此单据不能去审。"));
    fill(t.unauditOk, QStringLiteral("单据去审成功。"));
    fill(t.unauditFailed, QStringLiteral("单据去审失败。"));
    fill(t.changedMeanwhile, QStringLiteral("单据已被其他用户审核或删除，不能保存，请刷新后重试。"));
    fill(t.deleteFailed, QStringLiteral("删除失败。错误信息："));
    fill(t.codeTaken, QStringLiteral("本单据已经保存，请新增另一张单据。"));
    fill(t.invoiceNoRow, QStringLiteral("没有%1据。").arg(billName));
    return t;
}

std::vector<BillLineColumn> tradeLineColumns()
{
    using K = BillLineColumn;
    // The values are positional: title, field, kind, editable, mask, width, required. Reordering
    // the members of BillLineColumn would shift them. Where the last is left out, required stays
    // false, so here only the goods code and quantity must be filled.
    return {
        {QStringLiteral("商品编码"), QStringLiteral("SpCode"), K::Text, true, {}, 100, true},
        {QStringLiteral("商品名称"), QStringLiteral("SpName"), K::Text, false, {}, 140},
        {QStringLiteral("颜色"), QStringLiteral("SpColor"), K::Text, false, {}, 60},
        {QStringLiteral("规格型号"), QStringLiteral("SpKg"), K::Text, false, {}, 80},
        {QStringLiteral("单位"), QStringLiteral("SpDw"), K::Text, false, {}, 50},
        {QStringLiteral("数量"), QStringLiteral("SpQty"), K::Quantity, true, {}, 70, true},
        {QStringLiteral("单价"), QStringLiteral("SpPrice"), K::Price, true, {}, 70},
        {QStringLiteral("折扣"), QStringLiteral("JK"), K::Rate, true, {}, 50},
        {QStringLiteral("折后价"), QStringLiteral("JKPrice"), K::Price, false, {}, 70},
        {QStringLiteral("金额"), QStringLiteral("SpMoney"), K::Money, false, {}, 80},
        {QStringLiteral("备注"), QStringLiteral("SpNote"), K::Text, true, {}, 120},
    };
}

BillDef namedBill(const char *table, const char *prefix, const char *man, const char *note, const char *menu,
                  const char *caption, const char *billName, const char *kind, TBillType report, db::DataSet *list,
                  const char *form)
{
    // Caption and bill name are decoded as UTF-8 because they hold Chinese text; the other names
    // are plain identifiers. A null form is passed on as a null QString, which selects the default
    // form name.
    return namedBill(QString::fromLatin1(table), QString::fromLatin1(prefix), QString::fromLatin1(man),
                     QString::fromLatin1(note), QString::fromLatin1(menu), QString::fromUtf8(caption),
                     QString::fromUtf8(billName), QString::fromLatin1(kind), report, list,
                     form ? QString::fromLatin1(form) : QString());
}

BillDef namedBill(const QString &table, const QString &prefix, const QString &man, const QString &note,
                  const QString &menu, const QString &caption, const QString &billName, const QString &kind,
                  TBillType report, db::DataSet *list, const QString &form)
{
    BillDef d;
    d.table = table;
    d.prefix = prefix;
    d.handlerColumn = man;
    d.remarkColumn = note;
    d.menuName = menu;
    // Tests for null, not for empty: a null form on table CKJH gives frmCKJHBill, while an empty
    // but non-null one is kept as it is.
    d.formName = form.isNull() ? QStringLiteral("frm%1Bill").arg(d.table) : form;
    d.caption = caption;
    d.billName = billName;
    d.lineKind = kind;
    d.reportKind = report;
    d.dataSet = list;
    return d;
}

std::vector<BillLineColumn> stockLineColumns()
{
    using K = BillLineColumn;
    // Same positional order as in the trade layout, but without the discount columns and with more
    // required ones: name, price and amount must be filled too. Name and amount are not editable,
    // so they have to be filled other than by typing.
    return {
        {QStringLiteral("货品编码"), QStringLiteral("SpCode"), K::Text, true, {}, 82, true},
        {QStringLiteral("货品名称"), QStringLiteral("SpName"), K::Text, false, {}, 122, true},
        {QStringLiteral("颜色"), QStringLiteral("SpColor"), K::Text, false, {}, 57},
        {QStringLiteral("规格型号"), QStringLiteral("SpKg"), K::Text, false, {}, 122},
        {QStringLiteral("单位"), QStringLiteral("SpDw"), K::Text, false, {}, 50},
        {QStringLiteral("数量"), QStringLiteral("SpQty"), K::Quantity, true, {}, 63, true},
        {QStringLiteral("单价"), QStringLiteral("SpPrice"), K::Price, true, {}, 78, true},
        {QStringLiteral("金额"), QStringLiteral("SpMoney"), K::Money, false, {}, 93, true},
        {QStringLiteral("备注"), QStringLiteral("SpNote"), K::Text, true, {}, 166},
    };
}

BillDef::EntryForm tradeEntry(const QString &title, bool gridHint)
{
    BillDef::EntryForm e;
    e.title = title;
    e.gridHint = gridHint;
    // Passes over JKPrice and SpMoney, which the trade layout marks as not editable. Each name
    // must match a column there, as entryColumnOf gives 0 for an unknown one.
    e.route = {{QStringLiteral("SpQty"), QStringLiteral("SpPrice")},
               {QStringLiteral("SpPrice"), QStringLiteral("JK")},
               {QStringLiteral("JK"), QStringLiteral("SpNote")}};
    e.last = QStringLiteral("SpNote");
    e.priceButton = true;
    return e;
}

BillDef::EntryForm stockEntry(const QString &title, bool gridHint)
{
    BillDef::EntryForm e;
    e.title = title;
    e.gridHint = gridHint;
    // Enter leaves the line from SpPrice, so the editable SpNote is not on the route. The price
    // lookup button stays off by default.
    e.route = {{QStringLiteral("SpQty"), QStringLiteral("SpPrice")}};
    e.last = QStringLiteral("SpPrice");
    return e;
}
