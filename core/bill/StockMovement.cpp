/*
 * Turns the stock legs of the bill types into SQL that reads stock movements straight from the
 * bill tables. Each leg becomes one SELECT over its header, joined to its lines unless the goods
 * stand on the header, and the SELECTs are put together with UNION ALL. A leg's position in the
 * list is its number in the SQL, so one list must serve a whole statement. Filter values are named
 * placeholders shared by all branches and bound once. The summary groups the legs' sums again into
 * one row per goods and warehouse and joins the current stock.
 */
#include "core/bill/StockMovement.h"

#include "core/bill/BillTypes.h"
#include "core/data/BillSchema.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace StockMovement {

namespace {

// The column check lets several legs name the same quantity column without declaring it twice.
void addQuantity(Schema::Builder &b, const QString &name)
{
    if (!BillSchema::hasColumn(b.table, name))
        b.real(name, QStringLiteral("0"));
}

// A text made by code that goes into the statement as a constant.
QString literal(const QString &text)
{
    // The text is not escaped: a quote stops a debug build here, and otherwise the next lines drop
    // it so the constant cannot end early.
    Q_ASSERT(!text.contains(QLatin1Char('\'')));
    QString t = text;
    return QLatin1Char('\'') + t.remove(QLatin1Char('\'')) + QLatin1Char('\'');
}

// The aliases are the ones fromClause() gives: H for the header, L for the lines.
QString goodsAlias(const StockLeg &leg) { return leg.fromHeader ? QStringLiteral("H") : QStringLiteral("L"); }

// One part of the summary by goods code: the codes before :splitCode, or the codes from it on.
struct CodePart {
    // True takes the codes below :splitCode, false those equal to it or above, so no code falls in
    // both parts.
    bool before;
};

// The WHERE of one branch: state, period, warehouse and goods, each value bound once for all branches.
QString conditions(const StockLeg &leg, const Filter &f, const CodePart *part = nullptr)
{
    const QString g = goodsAlias(leg);
    QStringList w;
    if (f.states != States::All)
        w << QStringLiteral("H.IsSH = :sh");
    // The end is exclusive, so bills at any time of the last day count: for 1 to 31 March the test
    // is dDate < 1 April.
    if (f.first.isValid())
        w << QStringLiteral("H.dDate >= :first AND H.dDate < :dayAfterLast");
    if (part)
        w << g + (part->before ? QStringLiteral(".SpCode < :splitCode") : QStringLiteral(".SpCode >= :splitCode"));
    if (f.warehouse)
        w << warehouseExpr(leg) + QStringLiteral(" = :ck");
    // Each placeholder is named after its column, so a goods code on a line gives "L.SpCode =
    // :SpCode". An empty text sets no condition.
    const std::pair<const QString *, const char *> texts[] = {
        {&f.spCode, "SpCode"}, {&f.spName, "SpName"}, {&f.spKg, "SpKg"}, {&f.spColor, "SpColor"}};
    for (const auto &[value, column] : texts)
        if (!value->isEmpty())
            w << QStringLiteral("%1.%2 = :%2").arg(g, QString::fromLatin1(column));
    return w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
}

// Mirrors the tests in conditions(): a value is bound exactly when its placeholder is written.
// Change both together. :splitCode is left to summarySql().
void bindFilter(const Filter &f, db::Binds &binds)
{
    if (f.states != States::All)
        binds.emplace_back(QStringLiteral(":sh"), f.states == States::Audited);
    if (f.first.isValid()) {
        binds.emplace_back(QStringLiteral(":first"), QDateTime(f.first, QTime(0, 0)));
        binds.emplace_back(QStringLiteral(":dayAfterLast"), QDateTime(f.last.addDays(1), QTime(0, 0)));
    }
    if (f.warehouse)
        binds.emplace_back(QStringLiteral(":ck"), *f.warehouse);
    const std::pair<const QString *, const char *> texts[] = {
        {&f.spCode, ":SpCode"}, {&f.spName, ":SpName"}, {&f.spKg, ":SpKg"}, {&f.spColor, ":SpColor"}};
    for (const auto &[value, name] : texts)
        if (!value->isEmpty())
            binds.emplace_back(QString::fromLatin1(name), *value);
}

// A NULL quantity counts as 0, and an outgoing leg is subtracted from 0, so 5 issued reads as -5.
QString signedQty(const StockLeg &leg)
{
    const QString q = QStringLiteral("COALESCE(%1.%2, 0)").arg(goodsAlias(leg), leg.qtyColumn);
    return leg.sign < 0 ? QStringLiteral("0 - ") + q : q;
}

} // namespace

// The order is that of the bill types and then of each type's legs. The position becomes the Leg
// number in the SQL.
std::vector<Movement> legs()
{
    std::vector<Movement> out;
    for (const BillDef &d : BillTypes::all())
        for (const StockLeg &leg : d.stockLegs)
            out.push_back({d.table, leg});
    return out;
}

void declareColumns(Schema::Catalog &c)
{
    using namespace BillSchema;
    // The amount column is declared even for a leg without an amount title, because sumsBranch()
    // sums it for every leg.
    auto addGoods = [](Schema::Builder &b, const StockLeg &leg) {
        addGoodsCode(b);
        for (const char *t : {"SpName", "SpKg", "SpDw", "SpColor"})
            addText(b, QString::fromLatin1(t), 50);
        addQuantity(b, leg.qtyColumn);
        addMoney(b, leg.amountColumn);
    };
    // A bill type with several legs brings the same tables round again, hence the look for an
    // existing index by name.
    for (const Movement &m : legs()) {
        // One builder at a time: declaring a table may move the others.
        {
            Schema::Builder h = c.table(Schema::Scope::AccountSet, m.table);
            const QString index = QStringLiteral("IX_%1_dDate").arg(m.table);
            bool indexed = false;
            for (const Schema::Index &i : h.table.indexes)
                indexed = indexed || i.name.compare(index, Qt::CaseInsensitive) == 0;
            if (!indexed)
                h.index(index, {QStringLiteral("dDate")});
            // The same choice as in warehouseExpr(): the line's warehouse counts only when the
            // goods are on the lines too.
            if (!m.leg.warehouseFromLine || m.leg.fromHeader)
                addInteger(h, m.leg.warehouseColumn);
            if (m.leg.fromHeader)
                addGoods(h, m.leg);
        }
        if (!m.leg.fromHeader) {
            Schema::Builder l = c.table(Schema::Scope::AccountSet, m.table + QStringLiteral("_2"));
            if (m.leg.warehouseFromLine)
                addInteger(l, m.leg.warehouseColumn);
            addGoods(l, m.leg);
        }
    }
}

QString warehouseExpr(const StockLeg &leg)
{
    return (leg.warehouseFromLine && !leg.fromHeader ? QStringLiteral("L.") : QStringLiteral("H.")) + leg.warehouseColumn;
}

// A header leg must not join the lines, or its product would be counted once per line. With the
// join, a bill without lines yields no row.
QString fromClause(const Movement &m)
{
    if (m.leg.fromHeader)
        return QStringLiteral(" FROM %1 H").arg(m.table);
    return QStringLiteral(" FROM %1 H JOIN %1_2 L ON L.BillCode = H.BillCode").arg(m.table);
}

namespace {
// One branch per leg, read from its bill tables under the filter, joined by UNION ALL. The
// select names leg i's columns; the tail, if any, follows the leg's conditions.
struct Branch {
    QString select;
    QString tail;
};
// The filter's values are bound by the caller, once however many unions name them.
template <typename MakeBranch>
QString unionOfLegs(const std::vector<Movement> &all, const Filter &f, MakeBranch make, const CodePart *part = nullptr)
{
    // UNION ALL keeps equal rows; a plain UNION would merge two lines with the same goods and
    // quantity and lose one. An empty list of legs gives an empty text.
    QStringList branches;
    for (size_t i = 0; i < all.size(); ++i) {
        const Movement &m = all[i];
        const Branch b = make(m, int(i));
        branches << b.select + fromClause(m) + conditions(m.leg, f, part) + b.tail;
    }
    return branches.join(QStringLiteral(" UNION ALL "));
}

// A leg's grouped sums, its texts and figures as stored: the summary makes an empty text of a
// NULL one and a 0 of an empty sum once, over the legs' few grouped rows, not each line.
Branch sumsBranch(const Movement &m, int i)
{
    // The GROUP BY repeats the selected warehouse and texts. Each arg call fills the lowest
    // markers still open, so the calls must stay in this order: %1 and %2, the leg number as %3,
    // then %4 to %6.
    const QString g = goodsAlias(m.leg), wh = warehouseExpr(m.leg);
    QStringList texts{g + QStringLiteral(".SpCode")};
    for (const char *column : {"SpName", "SpKg", "SpDw", "SpColor"})
        texts << g + QLatin1Char('.') + QLatin1String(column);
    return Branch{QStringLiteral("SELECT %1 AS CKID, %2, %3 AS Leg, SUM(%4.%5) AS Qty, SUM(%4.%6) AS Amt")
                      .arg(wh, texts.join(QStringLiteral(", ")))
                      .arg(i)
                      .arg(g, m.leg.qtyColumn, m.leg.amountColumn),
                  QStringLiteral(" GROUP BY %1, %2").arg(wh, texts.join(QStringLiteral(", ")))};
}
} // namespace

QString detailSql(const Filter &f, db::Binds &binds)
{
    // Bound apart from :sh, because the state column needs it even when the filter takes bills of
    // all states.
    binds.emplace_back(QStringLiteral(":yes"), true);
    bindFilter(f, binds);
    return unionOfLegs(legs(), f, [](const Movement &m, int) {
        return Branch{QStringLiteral("SELECT %1 AS 仓库ID, H.BillCode AS 单据编号, H.dDate AS 业务日期, %2 AS 单据类型, "
                                     "CASE WHEN H.IsSH = :yes THEN '已审核' ELSE '未审核' END AS 审核状态, "
                                     "%3 AS 库存变动, %4.SpCode AS 货品编码, %4.SpName AS 货品名称, "
                                     "%4.SpKg AS 规格型号, %4.SpColor AS 颜色")
                          .arg(warehouseExpr(m.leg), literal(m.leg.label), signedQty(m.leg), goodsAlias(m.leg)),
                      {}};
    });
}

// Quantities come unsigned. The caller finds a row's direction through Leg, which is the position
// in the `all` it passed in.
QString lineQuantitiesSql(const std::vector<Movement> &all, const Filter &f, db::Binds &binds)
{
    bindFilter(f, binds);
    return unionOfLegs(all, f, [](const Movement &m, int i) {
        return Branch{QStringLiteral("SELECT %1 AS CKID, %2.SpCode AS SpCode, %3 AS Leg, COALESCE(%2.%4, 0) AS Qty")
                          .arg(warehouseExpr(m.leg), goodsAlias(m.leg))
                          .arg(i)
                          .arg(m.leg.qtyColumn),
                      {}};
    });
}

namespace {
// Returns positions instead of sorting the legs, so the Leg numbers stay valid. Legs with equal
// places keep their list order.
std::vector<size_t> orderByPlace(const std::vector<Movement> &all)
{
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return all[a].leg.place < all[b].leg.place; });
    return order;
}
// Legs with a place below this stand before the totals, the others after them.
constexpr int TotalsPlace = 10;
} // namespace

// Legs at places 1, 2 and 10 give the columns of the first two, then the six totals, then the
// third leg's.
std::vector<SummaryColumn> summaryColumns(const std::vector<Movement> &all)
{
    std::vector<SummaryColumn> out;
    bool totals = false;
    // summaryOf() tells these columns apart by their titles, and an ending "金额" makes a total one
    // of amounts. A title changed here must be changed there as well.
    auto addTotals = [&] {
        using C = SummaryColumn;
        out.push_back({QStringLiteral("入库总数量"), C::Total, 1, true});
        out.push_back({QStringLiteral("入库总金额"), C::Total, 1, true});
        out.push_back({QStringLiteral("出库总数量"), C::Total, -1, true});
        out.push_back({QStringLiteral("出库总金额"), C::Total, -1, true});
        out.push_back({QStringLiteral("本期库存量"), C::Total, 0, false});
        out.push_back({QStringLiteral("现有库存量"), C::Total, 0, false});
        totals = true;
    };
    for (size_t i : orderByPlace(all)) {
        const StockLeg &leg = all[i].leg;
        if (!totals && leg.place >= TotalsPlace)
            addTotals();
        out.push_back({leg.qtyTitle, SummaryColumn::LegQty, leg.sign, leg.shaded});
        if (!leg.amountTitle.isEmpty())
            out.push_back({leg.amountTitle, SummaryColumn::LegAmount, leg.sign, leg.shaded});
    }
    // No leg stood at or after the totals' place, so they close the list.
    if (!totals)
        addTotals();
    return out;
}

namespace {
// The summary's statement over `branches`, the legs' grouped sums.
QString summaryOf(const std::vector<Movement> &all, const QString &branches)
{
    // Each leg's pair summed over that leg's rows alone; the totals add up the legs' sums.
    QStringList sums;
    // Leg 3 gives q3, and a3 only when it has an amount title. Whatever names an a column below
    // must make the same test.
    for (size_t i = 0; i < all.size(); ++i) {
        sums << QStringLiteral("COALESCE(SUM(T.Qty) FILTER (WHERE T.Leg = %1), 0) AS q%1").arg(i);
        if (!all[i].leg.amountTitle.isEmpty())
            sums << QStringLiteral("COALESCE(SUM(T.Amt) FILTER (WHERE T.Leg = %1), 0) AS a%1").arg(i);
    }
    // With incoming legs 0 and 2 this gives "(G.q0 + G.q2)". The brackets matter where one total
    // is subtracted from another; without a matching leg the sum is "0".
    auto total = [&](int sign, bool amounts) {
        QStringList parts;
        for (size_t i = 0; i < all.size(); ++i)
            if ((sign > 0 ? all[i].leg.sign > 0 : all[i].leg.sign < 0) && (!amounts || !all[i].leg.amountTitle.isEmpty()))
                parts << (amounts ? QStringLiteral("G.a%1") : QStringLiteral("G.q%1")).arg(i);
        return parts.isEmpty() ? QStringLiteral("0") : QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" + ")));
    };
    // The first leg with the title wins, so titles must differ between legs, or two columns would
    // show the same figure.
    auto legOf = [&](const QString &title, bool amount) -> int {
        for (size_t i = 0; i < all.size(); ++i)
            if ((amount ? all[i].leg.amountTitle : all[i].leg.qtyTitle) == title)
                return int(i);
        return -1;
    };
    // The goods as the bill lines carry them (a product's as its header does); a text one bill
    // stores empty and another as NULL reads the same: one row.
    QStringList keyList{QStringLiteral("T.SpCode")}, named{QStringLiteral("T.SpCode")};
    // Two lists grow side by side: the bare expressions for GROUP BY and the same with a name for
    // the select.
    for (const char *column : {"SpName", "SpKg", "SpDw", "SpColor"}) {
        keyList << QStringLiteral("COALESCE(T.%1, '')").arg(QLatin1String(column));
        named << keyList.last() + QStringLiteral(" AS ") + QLatin1String(column);
    }
    keyList << QStringLiteral("T.CKID");
    named << QStringLiteral("T.CKID");
    const QString keys = keyList.join(QStringLiteral(", "));
    QStringList cols = {QStringLiteral("G.SpCode AS 商品编码"), QStringLiteral("G.SpName AS 商品名称"),
                        QStringLiteral("G.SpKg AS 规格型号"), QStringLiteral("G.SpDw AS 单位"),
                        QStringLiteral("G.SpColor AS 颜色"), QStringLiteral("G.CKID AS 仓库ID")};
    for (const SummaryColumn &c : summaryColumns(all)) {
        // Period stock is incoming minus outgoing within the filter: 12 in and 5 out give 7. Stock
        // now is read from StockInfo, so period and audit state do not change it. That join is an
        // inner one, so goods without a stock row in the warehouse do not appear.
        QString expr;
        if (c.kind == SummaryColumn::LegQty)
            expr = QStringLiteral("G.q%1").arg(legOf(c.title, false));
        else if (c.kind == SummaryColumn::LegAmount)
            expr = QStringLiteral("G.a%1").arg(legOf(c.title, true));
        else if (c.title == QStringLiteral("现有库存量"))
            expr = QStringLiteral("S.SpCount");
        else if (c.title == QStringLiteral("本期库存量"))
            expr = QStringLiteral("%1 - %2").arg(total(1, false), total(-1, false));
        else
            expr = total(c.sign, c.title.endsWith(QStringLiteral("金额")));
        cols << expr + QStringLiteral(" AS ") + c.title;
    }
    // Grouped first, then each row's stock now looked up once (a warehouse holds one stock
    // row per code).
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT ")
           + named.join(QStringLiteral(", ")) + QStringLiteral(", ") + sums.join(QStringLiteral(", "))
           + QStringLiteral(" FROM (") + branches + QStringLiteral(") T GROUP BY ") + keys
           + QStringLiteral(") G JOIN StockInfo S ON S.StockID = G.CKID AND S.SpCode = G.SpCode");
}
} // namespace

QString summarySql(const Filter &f, db::Binds &binds, const QString &splitCode)
{
    const std::vector<Movement> all = legs();
    if (all.empty())
        return {};
    // One binding serves both parts of a split summary, since they use the same placeholder names.
    bindFilter(f, binds);
    if (splitCode.isEmpty())
        return summaryOf(all, unionOfLegs(all, f, sumsBranch));
    binds.emplace_back(QStringLiteral(":splitCode"), splitCode);
    // All rows of a code fall into the same part, so no group is torn and the figures equal those
    // of the unsplit summary. A NULL code matches neither part, and the join to StockInfo would
    // drop it anyway.
    const CodePart before{true}, from{false};
    return summaryOf(all, unionOfLegs(all, f, sumsBranch, &before)) + QStringLiteral(" UNION ALL ")
           + summaryOf(all, unionOfLegs(all, f, sumsBranch, &from));
}

// Finds the code at which the summary can be split, so that the part before it covers at most
// `codes` goods codes. Only the warehouse is considered; the other filters may leave that part
// with fewer.
QString firstScreenEnd(db::Connection &c, const Filter &f, int codes)
{
    // A filter on one goods code leaves nothing to split. An empty result makes summarySql() build
    // a single part.
    if (!f.spCode.isEmpty() || codes <= 0)
        return {};
    // The offset skips that many codes: with 50 the query returns the 51st, which already belongs
    // to the second part.
    db::Binds b{{QStringLiteral(":n"), codes}};
    QString where;
    if (f.warehouse) {
        where = QStringLiteral(" WHERE StockID = :ck");
        b.emplace_back(QStringLiteral(":ck"), *f.warehouse);
    }
    try {
        return c.scalar(QStringLiteral("SELECT SpCode FROM StockInfo") + where
                            + QStringLiteral(" GROUP BY SpCode ORDER BY SpCode LIMIT 1 OFFSET :n"),
                        b)
            .toString();
    } catch (const db::DbError &) {
        return {};   // the summary in one part tells its own failure
    }
}

} // namespace StockMovement
