#pragma once
#include "core/report/ReportDef.h"

// The statement parts one family of bills gives every report page over it: the header a,
// its lines b and the goods c, the columns the filters and the groupings name. A bill type
// hands its table and handler column (its BillDef's); the family adds the rest.
namespace report {

struct Source {
    QString header;                                  // "SXCH"; lines in header + "_2"
    QString handler;                                 // "SXMan"
    QString partner = QStringLiteral("UnitCode");    // empty: the family has no partner
    QString partnerName = QStringLiteral("TheUnit");
    QString warehouse = QStringLiteral("ckid");
    QString billQty = QStringLiteral("BillQty");
    QString billMoney = QStringLiteral("BillMoney");
    QString discount = QStringLiteral("NotGetMoney");
    QString billDelivered, lineDelivered;            // orders: BillDHQty, SpDHQty
    QString person, department;                      // material bills: LRMan, DepotID
    bool goodsJoin = true;                           // detail lines need a goods row

    QString lines() const { return header + QStringLiteral("_2"); }
    QString headerFrom() const;                      // " FROM SXCH a"
    QString linesFrom() const;                       // header a joined to its lines b
    QString goodsFrom() const;                       // lines, and inner join of ZlSpInfo c
    QString a(const QString &column) const { return QStringLiteral("a.") + column; }
};

// Sales and purchase deliveries, receipts and returns.
Source tradeSource(const QString &table, const QString &handler);
// Orders: trade plus delivered quantities.
Source orderSource(const QString &table, const QString &handler);
// Other stock-in and stock-out, stocktaking and transfers: no partner; transfers read no goods.
Source stockSource(const QString &table, const QString &handler, bool goodsJoin = true);
// Assembly and disassembly: the finished goods on the header, the parts on the lines.
Source assemblySource(const QString &table, const QString &handler);
// Receipts and payments: partner and handler on the header, the settled bills on the lines.
Source settlementSource(const QString &table, const QString &handler);
// Daily income and expense: fee lines, no partner and no goods.
Source feeSource(const QString &table, const QString &handler);
// Material issue and return: no partner; the taker or returner and the department.
Source materialSource(const QString &table, const QString &handler, const QString &person);

// Titles of a trade or order statistics page.
struct TotalTitles {
    QString partnerItem;     // "按销售客户统计"
    QString partnerCode, partnerName;
    QString qty, money;      // "销售总数量", "销售总金额"
    QString delivered, open; // orders only
};
// Partner and handler groupings sum the headers; goods groupings sum the lines.
std::vector<Grouping> headerTotals(const Source &s, const TotalTitles &t);

// Handler and goods groupings, both summing the lines.
std::vector<Grouping> lineTotals(const Source &s, const QString &qty, const QString &money);

// Partner and handler groupings of receipts or payments, summing the lines' settled amounts.
std::vector<Grouping> settlementTotals(const Source &s, const TotalTitles &t);

// Department, person and goods groupings of material bills; each carries the goods columns
// and sums the lines. A bill whose department is not on file is left out of the first.
std::vector<Grouping> materialTotals(const Source &s, const QString &qty, const QString &money);

// Deliveries and returns of sales, which profit, period sales and the ranking net.
Source salesDeliveries();
Source salesReturns();

} // namespace report
