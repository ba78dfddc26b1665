#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QString>
#include <QVariantMap>
#include <vector>

// How audited receipts and deliveries fulfil the order they name (purchase orders CKJHD,
// sales orders SXCHD): a bill line raises the received quantity SpDHQty of the order's lowest
// line (by SH) with its goods code, the order's BillDHQty rises by what its lines took, and
// DHState follows the totals after the change. Lines whose goods are not on the order change
// nothing there. Every change is relative, inside the caller's transaction, so two bills
// fulfilling one order at once both count.
namespace OrderFulfilment {

// "部份到货" while something but not all has come, "全部到货" once the ordered total is reached
// (or passed), else "未到货".
QString deliveryState(db::Money ordered, db::Money received);

// Posts the bill's lines (SpCode, SpQty) against the order: direction +1 at the bill's audit,
// -1 at its un-audit. Nothing happens for a blank order code; a missing order changes nothing.
// orderTable is the order's header table, named by code ("CKJHD").
void post(db::Connection &c, const QString &orderTable, const QString &orderCode,
          const std::vector<QVariantMap> &lines, int direction);

// The order's whole discount goes to the first bill taken from it: inside the bill's save, the
// order row held until it ends, a bill carrying the order's discount (NotGetMoney) gets 0 when
// the order was taken by another bill of `billTable` meanwhile or something of it has come.
// Returns whether the discount was taken away. A discount of the bill's own stays.
bool claimDiscount(db::Connection &c, const QString &orderTable, const QString &billTable, QVariantMap &header);

} // namespace OrderFulfilment
