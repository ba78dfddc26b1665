#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QString>
#include <QVariantMap>
#include <vector>

// What a receipt or delivery of goods does to the order it names (sales orders SXCHD,
// purchase orders CKJHD): each line's quantity goes onto the order's first line of the same
// goods (lowest SH), their sum onto the order's BillDHQty, and DHState follows. A goods
// item the order lacks changes nothing there. Inside the caller's audit transaction, with
// relative updates, so concurrent audits of two deliveries of one order lose nothing.
namespace OrderFulfilment {

inline const QString NotDelivered = QStringLiteral("未到货");
inline const QString PartlyDelivered = QStringLiteral("部份到货");
inline const QString FullyDelivered = QStringLiteral("全部到货");

// The delivery state of an order of `ordered` with `delivered` so far.
QString stateOf(const db::Money &ordered, const db::Money &delivered);

// `orderTable` is the order's header table ("SXCHD", "CKJHD"); `lines` hold SpCode and the
// quantity in `qtyColumn`. direction +1 at the bill's audit, -1 at its un-audit. Nothing
// happens for a blank order code or an order that is gone.
void post(db::Connection &c, const QString &orderTable, const QString &orderCode,
          const std::vector<QVariantMap> &lines, int direction,
          const QString &qtyColumn = QStringLiteral("SpQty"));

// The condition an order's un-audit adds to its guarded state change: nothing delivered.
inline const QString NothingDelivered = QStringLiteral("COALESCE(BillDHQty, 0) <= 0");

} // namespace OrderFulfilment
