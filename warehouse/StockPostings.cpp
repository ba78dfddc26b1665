/*
 * Settles the stocktaking difference at save and refuses a transfer within one warehouse at save
 * and audit.
 */
#include "warehouse/StockPostings.h"
#include "core/text/Common.h"

#include "platform/db/Money.h"

void StocktakingPosting::prepareSave(BillData &data)
{
    for (QVariantMap &line : data.lines) {
        const db::Money counted = db::Money::fromVariant(FieldOf(line, QStringLiteral("SpPDQty")));
        const db::Money book = db::Money::fromVariant(FieldOf(line, QStringLiteral("SpSysQty")));
        // With 12.5 counted and 15 in the book, SpQty becomes -2.5; all three are written back so
        // that they agree.
        line.insert(QStringLiteral("SpPDQty"), counted.toVariant());
        line.insert(QStringLiteral("SpSysQty"), book.toVariant());
        line.insert(QStringLiteral("SpQty"), (counted - book).toVariant());
    }
}

QString TransferPosting::sameWarehouses() { return QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"); }

void TransferPosting::prepareSave(BillData &data)
{
    const QVariant out = FieldOf(data.header, QStringLiteral("OutCK")), in = FieldOf(data.header, QStringLiteral("InCK"));
    if (!out.isNull() && !in.isNull() && out.toInt() == in.toInt())
        throw BillRefused(sameWarehouses());
}

// The audit needs two warehouses that differ, however the bill was stored.
QString TransferPosting::stateGuard(bool toAudited) const
{
    // In SQL a NULL on either side makes this condition not true, so a bill lacking a warehouse
    // does not meet it either.
    return toAudited ? QStringLiteral("OutCK <> InCK") : QString();
}

QString TransferPosting::guardRefusal(bool) const { return sameWarehouses(); }
