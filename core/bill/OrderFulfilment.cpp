#include "core/bill/OrderFulfilment.h"

#include "core/bill/Prepared.h"
#include "core/bill/StockStep.h"
#include "core/data/Schema.h"

namespace OrderFulfilment {

namespace {
QVariant field(const QVariantMap &row, const QString &name)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}
} // namespace

QString stateOf(const db::Money &ordered, const db::Money &delivered)
{
    if (delivered >= ordered)
        return FullyDelivered;
    return delivered > db::Money() ? PartlyDelivered : NotDelivered;
}

void post(db::Connection &c, const QString &orderTable, const QString &orderCode,
          const std::vector<QVariantMap> &lines, int direction, const QString &qtyColumn)
{
    const QString order = orderCode.trimmed();
    if (order.isEmpty())
        return;
    // Table names are spliced: only order tables the catalogue declares.
    if (!Schema::catalog().find(Schema::Scope::AccountSet, orderTable)
        || !Schema::catalog().find(Schema::Scope::AccountSet, orderTable + QStringLiteral("_2")))
        throw db::DbError(QStringLiteral("未知的数据表：") + orderTable);
    const QString linesTable = orderTable + QStringLiteral("_2");

    Prepared find(c, QStringLiteral("SELECT ID FROM %1 WHERE BillCode = :o AND SpCode = :sp ORDER BY SH, ID LIMIT 1")
                         .arg(linesTable));
    Prepared raise(c, QStringLiteral("UPDATE %1 SET SpDHQty = COALESCE(SpDHQty, 0) + :q WHERE ID = :id").arg(linesTable));
    db::Money total;
    for (const QVariantMap &line : lines) {
        const QString sp = field(line, QStringLiteral("SpCode")).toString().trimmed();
        if (sp.isEmpty())
            continue;
        find.bind(QStringLiteral(":o"), order).bind(QStringLiteral(":sp"), sp).exec();
        if (!find.next())
            continue;
        const int id = find.value(0).toInt();
        const db::Money q = db::Money::fromDouble(roundQty(field(line, qtyColumn).toDouble()));
        const db::Money signedQ = direction < 0 ? -q : q;
        raise.bind(QStringLiteral(":q"), signedQ).bind(QStringLiteral(":id"), id).exec();
        total += signedQ;
    }
    // The state is worked out from the stored totals in the same statement, so two
    // deliveries audited at once each see the other's quantity.
    Prepared head(c, QStringLiteral("UPDATE %1 SET BillDHQty = COALESCE(BillDHQty, 0) + :t, DHState = CASE "
                                    "WHEN COALESCE(BillDHQty, 0) + :t2 >= COALESCE(BillQty, 0) THEN :all "
                                    "WHEN COALESCE(BillDHQty, 0) + :t3 > 0 THEN :part ELSE :none END "
                                    "WHERE BillCode = :o")
                         .arg(orderTable));
    head.bind(QStringLiteral(":t"), total).bind(QStringLiteral(":t2"), total).bind(QStringLiteral(":t3"), total)
        .bind(QStringLiteral(":all"), FullyDelivered).bind(QStringLiteral(":part"), PartlyDelivered)
        .bind(QStringLiteral(":none"), NotDelivered).bind(QStringLiteral(":o"), order).exec();
}

} // namespace OrderFulfilment
