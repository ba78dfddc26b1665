/*
 * Ties a purchase receipt to the order named in its DBillCode. Audit and un-audit send the stored
 * lines to OrderFulfilment::post with opposite signs, so the second undoes the first, and
 * claimInsideSave passes the header on to claimDiscount. The payment fields are prepared by
 * prepareTradeSave, which purchase returns call as well.
 */
#include "purchasing/CKJHPosting.h"

#include "core/bill/OrderFulfilment.h"
#include "core/data/Tdm.h"
#include "core/text/Common.h"

namespace {
const QString Orders = QStringLiteral("CKJHD");
}

void prepareTradeSave(BillData &data)
{
    if (data.isNew()) {
        data.header.insert(QStringLiteral("GetedMoney"), 0);
        data.header.insert(QStringLiteral("IsOver"), false);
    } else {
        // Only purchase payments change what was paid.
        data.header.remove(QStringLiteral("GetedMoney"));
        // Left out like GetedMoney, so an edit can't carry an old settled mark from the form back
        // into the bill.
        data.header.remove(QStringLiteral("IsOver"));
    }
}

void PurchaseReceiptPosting::prepareSave(BillData &data) { prepareTradeSave(data); }

void PurchaseReceiptPosting::afterSave(const BillData &data)
{
    if (!Tdm::SaveLastPrices(connection(), Tdm::LastPriceKind::Purchase, data.header, data.lines))
        throw db::DbError(QStringLiteral("last prices"));   // rolled back and ignored by the save
}

void PurchaseReceiptPosting::onAudit(const BillData &stored)
{
    OrderFulfilment::post(connection(), Orders, stored.header.value(QStringLiteral("DBillCode")).toString(),
                          stored.lines, +1);
}

void PurchaseReceiptPosting::onUnaudit(const BillData &stored)
{
    OrderFulfilment::post(connection(), Orders, stored.header.value(QStringLiteral("DBillCode")).toString(),
                          stored.lines, -1);
}

void PurchaseReceiptPosting::claimInsideSave(BillData &data)
{
    OrderFulfilment::claimDiscount(connection(), QStringLiteral("CKJHD"), def().table, data.header);
}
