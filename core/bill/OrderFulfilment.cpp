#include "core/bill/OrderFulfilment.h"
#include "core/text/Common.h"

#include "platform/db/Query.h"
#include "core/bill/StockStep.h"
#include "core/data/Schema.h"
#include "platform/db/Query.h"

#include <QHash>
#include <map>

namespace OrderFulfilment {

QString deliveryState(db::Money ordered, db::Money received)
{
    if (received > db::Money() && received < ordered)
        return QStringLiteral("部份到货");
    if (received >= ordered)
        return QStringLiteral("全部到货");
    return QStringLiteral("未到货");
}

void post(db::Connection &c, const QString &orderTable, const QString &orderCode,
          const std::vector<QVariantMap> &lines, int direction)
{
    const QString code = orderCode.trimmed();
    if (code.isEmpty())
        return;
    const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, orderTable);
    if (!t)
        throw db::DbError(QStringLiteral("未知的数据表：") + orderTable);
    const QString header = t->name, linesTable = t->name + QStringLiteral("_2");

    // The order line each goods code fulfils, and what it takes, updated in SH order so that
    // two bills on one order lock its lines in the same order.
    db::Query match(c, QStringLiteral("SELECT SH FROM %1 WHERE BillCode = :o AND SpCode = :c ORDER BY SH LIMIT 1")
                           .arg(linesTable));
    QHash<QString, int> matched;
    std::map<int, db::Money> taken;
    db::Money total;
    for (const QVariantMap &line : lines) {
        const QString sp = FieldOf(line, QStringLiteral("SpCode")).toString().trimmed();
        if (sp.isEmpty())
            continue;
        auto it = matched.constFind(sp);
        if (it == matched.constEnd()) {
            match.bind(QStringLiteral(":o"), code).bind(QStringLiteral(":c"), sp).exec();
            it = matched.insert(sp, match.next() ? match.value(0).toInt() : -1);
        }
        if (*it < 0)
            continue;
        const db::Money q = db::Money::fromDouble(roundQty(FieldOf(line, QStringLiteral("SpQty")).toDouble()));
        taken[*it] += q;
        total += q;
    }
    db::Query up(c, QStringLiteral("UPDATE %1 SET SpDHQty = COALESCE(SpDHQty, 0) + :q WHERE BillCode = :o AND SH = :sh")
                        .arg(linesTable));
    for (const auto &[sh, q] : taken)
        up.bind(QStringLiteral(":q"), (direction < 0 ? -q : q).toVariant())
            .bind(QStringLiteral(":o"), code)
            .bind(QStringLiteral(":sh"), sh)
            .exec();

    db::Query head(c, QStringLiteral("UPDATE %1 SET BillDHQty = COALESCE(BillDHQty, 0) + :q WHERE BillCode = :o")
                          .arg(header));
    head.bind(QStringLiteral(":q"), (direction < 0 ? -total : total).toVariant()).bind(QStringLiteral(":o"), code);
    if (head.exec() != 1)
        return;   // the order was deleted meanwhile: its stock still moved, no order to follow
    // The row is ours until commit, so the state follows the totals as they now stand.
    db::Query totals(c, QStringLiteral("SELECT BillQty, BillDHQty FROM %1 WHERE BillCode = :o").arg(header));
    totals.bind(QStringLiteral(":o"), code).exec();
    if (!totals.next())
        return;
    const QString state = deliveryState(db::Money::fromVariant(totals.value(0)), db::Money::fromVariant(totals.value(1)));
    db::Query st(c, QStringLiteral("UPDATE %1 SET DHState = :s WHERE BillCode = :o").arg(header));
    st.bind(QStringLiteral(":s"), state).bind(QStringLiteral(":o"), code).exec();
}

} // namespace OrderFulfilment
