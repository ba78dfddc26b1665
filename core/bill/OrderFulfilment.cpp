/*
 * Keeps an order in step with the stock bills made from it. post adds a bill's quantities to the
 * order's lines and header, or takes them back, and then derives the delivery state from the
 * header's new totals; claimDiscount keeps an order's discount from being given on a second bill.
 * Both lock rows of the order and rely on the caller's transaction to hold those locks and to undo
 * partial work when an exception leaves post.
 */
#include "core/bill/OrderFulfilment.h"
#include "core/text/Common.h"

#include "platform/db/Query.h"
#include "core/bill/StockStep.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace OrderFulfilment {

// With 10 ordered, 4 received is partial, 10 or more is complete, and 0 or less is not arrived. An
// order of 0 with 0 received passes the second test and counts as complete.
QString deliveryState(db::Money ordered, db::Money received)
{
    if (received > db::Money() && received < ordered)
        return QStringLiteral("部份到货");
    if (received >= ordered)
        return QStringLiteral("全部到货");
    return QStringLiteral("未到货");
}

// A negative direction takes back what an earlier call added. A blank order code means there is no
// order to follow and nothing is done; an unknown table throws before any statement runs.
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

    // The order line each goods code fulfils (its first of that code), and what it takes; the
    // lines are locked in SH order so that two bills on one order lock them in one order. A
    // fixed number of statements whatever the bill's lines (a very large one in groups).
    constexpr int PerStatement = 1000;
    std::vector<QString> codes;
    for (const QVariantMap &line : lines) {
        const QString sp = FieldOf(line, QStringLiteral("SpCode")).toString().trimmed();
        if (!sp.isEmpty() && std::find(codes.begin(), codes.end(), sp) == codes.end())
            codes.push_back(sp);
    }
    QHash<QString, int> matched;
    for (int first = 0; first < int(codes.size()); first += PerStatement) {
        const int n = std::min<int>(PerStatement, int(codes.size()) - first);
        db::Query match(c, QStringLiteral("SELECT SpCode, MIN(SH) FROM %1 WHERE BillCode = :o AND SpCode IN (%2) GROUP BY SpCode")
                               .arg(linesTable, db::valueRows(n, {QStringLiteral("%1")})));
        match.bind(QStringLiteral(":o"), code);
        for (int i = 0; i < n; ++i)
            match.bind(db::rowValue(i, 0), codes[first + i]);
        match.exec();
        while (match.next())
            matched.insert(match.value(0).toString(), match.value(1).toInt());
    }
    std::map<int, db::Money> taken;
    db::Money total;
    for (const QVariantMap &line : lines) {
        const QString sp = FieldOf(line, QStringLiteral("SpCode")).toString().trimmed();
        const auto it = matched.constFind(sp);
        // Goods the order does not list count neither for a line nor for the header's total.
        if (sp.isEmpty() || it == matched.constEnd())
            continue;
        const db::Money q = db::Money::fromDouble(roundQty(FieldOf(line, QStringLiteral("SpQty")).toDouble()));
        taken[*it] += q;
        total += q;
    }
    const std::vector<std::pair<int, db::Money>> moves(taken.begin(), taken.end());
    // The moves are already sorted, so the SH order of the locks holds across groups as well as
    // within one.
    for (int first = 0; first < int(moves.size()); first += PerStatement) {
        const int n = std::min<int>(PerStatement, int(moves.size()) - first);
        const QString rows = db::valueRows(n, {QStringLiteral("%1")});
        // A separate select takes the locks because an UPDATE promises no order in which it locks
        // its rows.
        db::Query lock(c, QStringLiteral("SELECT SH FROM %1 WHERE BillCode = :o AND SH IN (%2) ORDER BY SH%3")
                              .arg(linesTable, rows, Dialect::forUpdate(c)));
        const QString moved = QStringLiteral("COALESCE(%1.SpDHQty, 0) + v.column2").arg(linesTable);
        db::Query up(c, QStringLiteral("UPDATE %1 SET SpDHQty = %3 FROM (VALUES %2) v "
                                       "WHERE %1.BillCode = :o AND %1.SH = v.column1 AND %4")
                            .arg(linesTable, db::valueRows(n, {QStringLiteral("CAST(%1 AS INTEGER)"),
                                                               QStringLiteral("CAST(%1 AS ") + Dialect::moneyType(c.engine())
                                                                   + QLatin1Char(')')}),
                                 moved, Dialect::inMoneyRange(moved)));
        lock.bind(QStringLiteral(":o"), code);
        up.bind(QStringLiteral(":o"), code);
        for (int i = 0; i < n; ++i) {
            const auto &[sh, q] = moves[first + i];
            lock.bind(db::rowValue(i, 0), sh);
            up.bind(db::rowValue(i, 0), sh).bind(db::rowValue(i, 1), (direction < 0 ? -q : q).toVariant());
        }
        lock.exec();
        int locked = 0;
        while (lock.next())
            ++locked;
        // Every locked line moves unless its received quantity would leave the range.
        if (up.exec() != locked)
            throw db::MoneyRangeError(QStringLiteral("订单%1的到货数量将超出范围，本次操作未执行。").arg(code));
    }

    const QString moved = QStringLiteral("COALESCE(BillDHQty, 0) + :q");
    db::Query head(c, QStringLiteral("UPDATE %1 SET BillDHQty = %2 WHERE BillCode = :o AND %3")
                          .arg(header, moved, Dialect::inMoneyRange(moved)));
    head.bind(QStringLiteral(":q"), (direction < 0 ? -total : total).toVariant()).bind(QStringLiteral(":o"), code);
    // No row updated has two possible causes, told apart by looking for the order: if it is there,
    // the range condition refused the change.
    if (head.exec() != 1) {
        if (c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE BillCode = :o").arg(header), {{QStringLiteral(":o"), code}}).isValid())
            throw db::MoneyRangeError(QStringLiteral("订单%1的到货数量将超出范围，本次操作未执行。").arg(code));
        return;   // the order was deleted meanwhile: its stock still moved, no order to follow
    }
    // The row is ours until commit, so the state follows the totals as they now stand.
    db::Query totals(c, QStringLiteral("SELECT BillQty, BillDHQty FROM %1 WHERE BillCode = :o").arg(header));
    totals.bind(QStringLiteral(":o"), code).exec();
    if (!totals.next())
        return;
    const QString state = deliveryState(db::Money::fromVariant(totals.value(0)), db::Money::fromVariant(totals.value(1)));
    db::Query st(c, QStringLiteral("UPDATE %1 SET DHState = :s WHERE BillCode = :o").arg(header));
    st.bind(QStringLiteral(":s"), state).bind(QStringLiteral(":o"), code).exec();
}

// Sets the bill's discount to 0 and returns true when the order's discount is already used. If an
// order with a discount of 20 has a first bill carrying it, a second bill arriving with 20 is left
// with 0. False means the header is unchanged.
bool claimDiscount(db::Connection &c, const QString &orderTable, const QString &billTable, QVariantMap &header)
{
    const QString order = FieldOf(header, QStringLiteral("DBillCode")).toString().trimmed();
    const db::Money discount = db::Money::fromVariant(FieldOf(header, QStringLiteral("NotGetMoney")));
    if (order.isEmpty() || discount == db::Money())
        return false;
    // The lock makes two bills on one order wait for each other, so the second sees what the first
    // has saved.
    db::Query held(c, QStringLiteral("SELECT NotGetMoney, BillDHQty FROM %1 WHERE BillCode = :o%2")
                          .arg(orderTable, Dialect::forUpdate(c)));
    held.bind(QStringLiteral(":o"), order).exec();
    // An amount that differs from the order's discount is not treated as that discount and stays
    // as it is.
    if (!held.next() || db::Money::fromVariant(held.value(0)) != discount)
        return false;
    // Goods already received settle it without a look at the bills.
    bool taken = db::Money::fromVariant(held.value(1)) > db::Money();
    if (!taken) {
        // Another bill than this one, stored or saved just before.
        const QString code = FieldOf(header, QStringLiteral("BillCode")).toString().trimmed();
        db::Binds binds{{QStringLiteral(":o"), order}};
        // A bill being saved again must not count itself as the other bill; one without a code yet
        // has nothing to exclude.
        if (!code.isEmpty())
            binds.emplace_back(QStringLiteral(":b"), code);
        taken = c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE DBillCode = :o%2 LIMIT 1")
                             .arg(billTable, code.isEmpty() ? QString() : QStringLiteral(" AND BillCode <> :b")),
                         binds)
                    .isValid();
    }
    if (!taken)
        return false;
    // Keys are compared without regard to case, and each spelling of the field present is set to
    // 0.
    for (auto it = header.begin(); it != header.end(); ++it)
        if (it.key().compare(QLatin1String("NotGetMoney"), Qt::CaseInsensitive) == 0)
            *it = db::Money().toVariant();
    return true;
}

} // namespace OrderFulfilment
