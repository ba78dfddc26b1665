/*
 * Supplies the FROM clauses, column names and grouping lists from which report statements are put
 * together. Each bill family has a function that fills a Source, and every other family builds
 * directly or indirectly on the trade one, so a change to that one reaches them all. The totals
 * functions read a Source and return groupings whose expressions rely on the aliases set here: a
 * for the header, b for the lines, d for the department. The position of a grouping in the
 * returned list matters, because a statistics page picks it by index.
 */
#include "core/report/ReportSources.h"

namespace report {

QString Source::headerFrom() const { return QStringLiteral(" FROM %1 a").arg(header); }

QString Source::linesFrom() const
{
    // The join repeats the header once for each of its lines and drops a bill without lines, so
    // only columns of b may be summed over it.
    return QStringLiteral(" FROM %1 a INNER JOIN %2 b ON a.BillCode = b.BillCode").arg(header, lines());
}

QString Source::goodsFrom() const
{
    // A line whose SpCode has no row in ZlSpInfo disappears through this join, while linesFrom
    // keeps it.
    return linesFrom() + QStringLiteral(" INNER JOIN ZlSpInfo c ON b.SpCode = c.SpCode");
}

Source tradeSource(const QString &table, const QString &handler)
{
    Source s;
    s.header = table;
    s.handler = handler;
    return s;
}

Source orderSource(const QString &table, const QString &handler)
{
    Source s = tradeSource(table, handler);
    // A filled billDelivered is what headerTotals takes as the mark of an order; it then needs
    // lineDelivered as well, so the two are set together.
    s.billDelivered = QStringLiteral("BillDHQty");
    s.lineDelivered = QStringLiteral("SpDHQty");
    return s;
}

Source stockSource(const QString &table, const QString &handler, bool goodsJoin)
{
    Source s = tradeSource(table, handler);
    // With the partner names empty, a(partner) yields a bare "a.", so headerTotals and
    // settlementTotals must not be given such a Source.
    s.partner.clear();
    s.partnerName.clear();
    s.goodsJoin = goodsJoin;
    return s;
}

Source assemblySource(const QString &table, const QString &handler)
{
    Source s = tradeSource(table, handler);
    s.partner.clear();
    s.partnerName.clear();
    s.goodsJoin = false;
    return s;
}

Source settlementSource(const QString &table, const QString &handler)
{
    Source s = tradeSource(table, handler);
    s.goodsJoin = false;
    return s;
}

Source feeSource(const QString &table, const QString &handler) { return assemblySource(table, handler); }

Source materialSource(const QString &table, const QString &handler, const QString &person)
{
    // The goods join stays on here through the default argument of stockSource.
    Source s = stockSource(table, handler);
    s.person = person;
    s.department = QStringLiteral("DepotID");
    return s;
}

Source salesDeliveries() { return tradeSource(QStringLiteral("SXCH"), QStringLiteral("SXMan")); }
Source salesReturns() { return tradeSource(QStringLiteral("SXTH"), QStringLiteral("SXMan")); }

namespace {

// Rows are grouped by all five columns, so one SpCode stored with two names or colours on its
// lines gives two rows.
std::vector<Grouping::Column> goodsGroups()
{
    return {{QStringLiteral("b.SpCode"), QStringLiteral("商品编码")}, {QStringLiteral("b.SpName"), QStringLiteral("商品名称")},
            {QStringLiteral("b.SpKg"), QStringLiteral("规格型号")}, {QStringLiteral("b.SpColor"), QStringLiteral("颜色")},
            {QStringLiteral("b.SpDW"), QStringLiteral("单位")}};
}

} // namespace

std::vector<Grouping> headerTotals(const Source &s, const TotalTitles &t)
{
    // Sums headers where the key is on the header: a bill of quantity 10 with three lines would
    // count as 30 if BillQty were summed over the joined lines.
    const bool order = !s.billDelivered.isEmpty();
    // Quantity, [delivered, open,] amount, [discount]: on the headers or on the lines.
    auto sums = [&](bool lines) {
        const QString qty = lines ? QStringLiteral("b.SpQty") : s.a(s.billQty);
        const QString done = lines ? QStringLiteral("b.") + s.lineDelivered : s.a(s.billDelivered);
        std::vector<Grouping::Column> c{{QStringLiteral("SUM(%1)").arg(qty), t.qty}};
        if (order) {
            c.emplace_back(QStringLiteral("SUM(%1)").arg(done), t.delivered);
            // The open quantity is a difference of sums: 100 ordered and 30 delivered leave 70.
            c.emplace_back(QStringLiteral("SUM(%1) - SUM(%2)").arg(qty, done), t.open);
        }
        c.emplace_back(QStringLiteral("SUM(%1)").arg(lines ? QStringLiteral("b.SpMoney") : s.a(s.billMoney)), t.money);
        // The discount is taken from the header alone, so the goods grouping has no such column.
        if (!lines)
            c.emplace_back(QStringLiteral("SUM(%1)").arg(s.a(s.discount)), QStringLiteral("优惠总金额"));
        return c;
    };
    // These titles must equal the aliases given to the quantity sums above, since they refer to
    // those columns by name.
    QStringList counts{t.qty};
    if (order)
        counts << t.delivered << t.open;
    Grouping partner{t.partnerItem, {{s.a(s.partner), t.partnerCode}, {s.a(s.partnerName), t.partnerName}},
                     sums(false), counts, s.headerFrom(), {}};
    Grouping handler{QStringLiteral("按经手人统计"), {{s.a(s.handler), QStringLiteral("经手人")}}, sums(false), counts,
                     s.headerFrom(), {}};
    Grouping goods{QStringLiteral("按商品统计"), goodsGroups(), sums(true), counts, s.linesFrom(), {}};
    return {partner, handler, goods};
}

std::vector<Grouping> lineTotals(const Source &s, const QString &qty, const QString &money)
{
    const std::vector<Grouping::Column> sums{{QStringLiteral("SUM(b.SpQty)"), qty}, {QStringLiteral("SUM(b.SpMoney)"), money}};
    return {Grouping{QStringLiteral("按经手人统计"), {{s.a(s.handler), QStringLiteral("经手人")}}, sums, {qty}, s.linesFrom(), {}},
            Grouping{QStringLiteral("按商品统计"), goodsGroups(), sums, {qty}, s.linesFrom(), {}}};
}

std::vector<Grouping> settlementTotals(const Source &s, const TotalTitles &t)
{
    // The only sum is money, hence the empty list of quantity titles in both groupings.
    const std::vector<Grouping::Column> sums{{QStringLiteral("SUM(b.ThisGet)"), t.money}};
    return {Grouping{t.partnerItem, {{s.a(s.partner), t.partnerCode}, {s.a(s.partnerName), t.partnerName}}, sums, {},
                     s.linesFrom(), {}},
            Grouping{QStringLiteral("按经手人统计"), {{s.a(s.handler), QStringLiteral("经手人")}}, sums, {}, s.linesFrom(), {}}};
}

std::vector<Grouping> materialTotals(const Source &s, const QString &qty, const QString &money)
{
    const std::vector<Grouping::Column> sums{{QStringLiteral("SUM(b.SpQty)"), qty}, {QStringLiteral("SUM(b.SpMoney)"), money}};
    // Puts the grouping's own key in front of the goods columns, so a department or person gets
    // one row per goods item.
    auto withGoods = [](std::vector<Grouping::Column> first) {
        for (const Grouping::Column &c : goodsGroups())
            first.push_back(c);
        return first;
    };
    // The inner join can make the department totals smaller than those of the other two groupings,
    // which read the lines without it.
    const QString departments =
        s.linesFrom() + QStringLiteral(" INNER JOIN ZlEmployeeClass d ON d.MainID = %1").arg(s.a(s.department));
    return {Grouping{QStringLiteral("按部门统计"), withGoods({{QStringLiteral("d.ClassName"), QStringLiteral("部门名称")}}), sums,
                     {qty}, departments, {}},
            Grouping{QStringLiteral("按经手人统计"), withGoods({{s.a(s.person), QStringLiteral("经手人")}}), sums, {qty},
                     s.linesFrom(), {}},
            Grouping{QStringLiteral("按商品统计"), goodsGroups(), sums, {qty}, s.linesFrom(), {}}};
}

} // namespace report
