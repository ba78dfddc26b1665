/*
 * Guards what has been received against a purchase order while the order is saved or un-audited. A
 * new order starts at zero; a later save drops the received figures from the header and takes each
 * line's SpDHQty from the stored rows instead of from the form.
 */
#include "purchasing/CKJHDPosting.h"

#include "platform/db/Query.h"
#include "platform/db/Query.h"

#include <QHash>

void PurchaseOrderPosting::prepareSave(BillData &data)
{
    if (data.isNew()) {
        data.header.insert(QStringLiteral("DHState"), QStringLiteral("未到货"));
        data.header.insert(QStringLiteral("BillDHQty"), 0);
        data.header.insert(QStringLiteral("IsOver"), false);
        data.header.insert(QStringLiteral("IsPrint"), false);
        for (QVariantMap &line : data.lines)
            line.insert(QStringLiteral("SpDHQty"), 0);
    } else {
        // Receipts alone move what has arrived.
        for (const char *col : {"DHState", "BillDHQty", "IsOver", "IsPrint"})
            data.header.remove(QString::fromLatin1(col));
    }
}

void PurchaseOrderPosting::keepStored(const QString &code, std::vector<QVariantMap> &lines)
{
    db::Query q(connection(), QStringLiteral("SELECT SH, SpDHQty FROM CKJHD_2 WHERE BillCode = :c"));
    q.bind(QStringLiteral(":c"), code).exec();
    QHash<int, QVariant> received;
    while (q.next())
        received.insert(q.value(0).toInt(), db::Money::fromVariant(q.value(1)).toVariant());
    for (QVariantMap &line : lines)
        line.insert(QStringLiteral("SpDHQty"), received.value(line.value(QStringLiteral("SH")).toInt(), 0));
}

void PurchaseOrderPosting::onUnaudit(const BillData &stored)
{
    // Read after the guarded update, under its row lock: a receipt audited meanwhile counts.
    db::Query q(connection(), QStringLiteral("SELECT BillDHQty FROM CKJHD WHERE BillCode = :c"));
    q.bind(QStringLiteral(":c"), stored.code()).exec();
    if (q.next() && db::Money::fromVariant(q.value(0)) > db::Money())
        throw BillRefused(QStringLiteral("该订货单据已经入库生效，不能去审。"));
}
