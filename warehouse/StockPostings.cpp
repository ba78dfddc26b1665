#include "warehouse/StockPostings.h"

#include "platform/db/Money.h"

namespace {
QVariant field(const QVariantMap &row, const QString &name)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}
} // namespace

void StocktakingPosting::prepareSave(BillData &data)
{
    for (QVariantMap &line : data.lines) {
        const db::Money counted = db::Money::fromVariant(field(line, QStringLiteral("SpPDQty")));
        const db::Money book = db::Money::fromVariant(field(line, QStringLiteral("SpSysQty")));
        line.insert(QStringLiteral("SpPDQty"), counted.toVariant());
        line.insert(QStringLiteral("SpSysQty"), book.toVariant());
        line.insert(QStringLiteral("SpQty"), (counted - book).toVariant());
    }
}

QString TransferPosting::sameWarehouses() { return QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"); }

void TransferPosting::prepareSave(BillData &data)
{
    const QVariant out = field(data.header, QStringLiteral("OutCK")), in = field(data.header, QStringLiteral("InCK"));
    if (!out.isNull() && !in.isNull() && out.toInt() == in.toInt())
        throw BillRefused(sameWarehouses());
}

// The audit needs two warehouses that differ, however the bill was stored.
QString TransferPosting::stateGuard(bool toAudited) const
{
    return toAudited ? QStringLiteral("OutCK <> InCK") : QString();
}

QString TransferPosting::guardRefusal(bool) const { return sameWarehouses(); }
