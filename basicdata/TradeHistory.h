#pragma once
#include "core/data/Schema.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>

// Statements over the trade bills that the order-line picker and the price history run.
// Tables and columns come from the fixed table below, values are bound.
namespace TradeHistory {

// The six trade bill kinds: header table and its handler column.
struct TradeKind {
    const char *header;
    const char *handler;
};
// The kind of a header table ("CKJH", case ignored); null for any other table.
const TradeKind *tradeKind(const QString &headerTable);

// Prices of one goods item with one partner on bills of one kind in a period of days
// [first, last]: 单据编号, 业务日期, 经手人, 单价, 折扣, 折后价.
QString priceSelect(const TradeKind &kind);
db::Binds priceBinds(const QString &spCode, const QString &unitCode, const QDate &first, const QDate &last);

// The order lines still outstanding (SpQty > SpDHQty) of an order; billFlag 1 purchase
// orders, 2 sales orders; empty for any other flag.
QString openLinesSelect(int billFlag);

// A number as plain decimal text: "12.5", "0", never an exponent (null: "0").
QString plainNumber(const QVariant &v);

// The line columns these statements read, added to the trade bills' tables where missing
// (declared after the purchasing and sales tables).
void declareColumns(Schema::Catalog &c);

} // namespace TradeHistory
