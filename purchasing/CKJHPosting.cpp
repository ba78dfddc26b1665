#include "purchasing/CKJHPosting.h"

#include "core/bill/OrderFulfilment.h"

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
        data.header.remove(QStringLiteral("IsOver"));
    }
}

void PurchaseReceiptPosting::prepareSave(BillData &data) { prepareTradeSave(data); }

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
