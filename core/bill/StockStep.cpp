#include "core/bill/StockStep.h"
#include "core/text/Common.h"

#include "core/bill/CostRules.h"
#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

CostRule standard(StockLeg::Cost side)
{
    auto m = [](double v) { return db::Money::fromDouble(v); };
    if (side == StockLeg::Adding)
        return [m](double Q, db::Money C, double q, db::Money A, db::Money P) {
            return CostRules::adding(m(Q), C, m(q), A, P);
        };
    return [m](double Q, db::Money C, double q, db::Money A, db::Money P) {
        return CostRules::removing(m(Q), C, m(q), A, P);
    };
}

CostRule &rule(StockLeg::Cost side)
{
    static CostRule adding = standard(StockLeg::Adding), removing = standard(StockLeg::Removing), none;
    return side == StockLeg::Adding ? adding : side == StockLeg::Removing ? removing : none;
}

struct Move {
    int sh = 0;
    int stockId = 0;
    QString spCode;
    double qty = 0;           // signed: what SpCount changes by
    db::Money amount, price;
    StockLeg::Cost cost = StockLeg::QuantityOnly;
    const QVariantMap *goods = nullptr;
};

using Key = std::pair<int, QString>;

} // namespace

void setCostRule(StockLeg::Cost side, CostRule r)
{
    if (side != StockLeg::QuantityOnly)
        rule(side) = r ? std::move(r) : standard(side);
}

double roundQty(double q)
{
    return db::Money::fromDouble(q).toDouble();
}

void postStock(db::Connection &c, const BillDef &def, const QVariantMap &header,
               const std::vector<QVariantMap> &lines, int direction)
{
    std::vector<Move> moves;
    for (const StockLeg &leg : def.stockLegs) {
        auto add = [&](const QVariantMap &goods, const QVariantMap &amounts, const QVariantMap &whRow) {
            Move m;
            m.sh = FieldOf(goods, QStringLiteral("SH")).toInt();
            m.stockId = FieldOf(whRow, leg.warehouseColumn).toInt();
            m.spCode = FieldOf(goods, QStringLiteral("SpCode")).toString().trimmed();
            if (m.spCode.isEmpty())
                return;
            const double q = roundQty(FieldOf(amounts, leg.qtyColumn).toDouble());
            m.qty = q * leg.sign * direction;
            m.amount = db::Money::fromVariant(FieldOf(amounts, leg.amountColumn));
            m.price = db::Money::fromVariant(FieldOf(amounts, leg.priceColumn));
            // The reverse of an adding leg takes stock out by the removing rule and back.
            m.cost = leg.cost;
            if (direction < 0 && leg.cost != StockLeg::QuantityOnly)
                m.cost = leg.cost == StockLeg::Adding ? StockLeg::Removing : StockLeg::Adding;
            m.goods = &goods;
            moves.push_back(m);
        };
        if (leg.fromHeader)
            add(header, header, header);
        else
            for (const QVariantMap &line : lines)
                add(line, line, leg.warehouseFromLine ? line : header);
    }
    if (moves.empty())
        return;
    std::stable_sort(moves.begin(), moves.end(), [](const Move &a, const Move &b) { return a.sh < b.sh; });

    std::map<Key, const Move *> keys;   // sorted: the one order every audit takes rows in
    for (const Move &m : moves)
        keys.emplace(Key{m.stockId, m.spCode}, &m);

    // Missing rows once, in key order; a row another audit adds meanwhile is kept.
    db::Query ins(c, QStringLiteral(
        "INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount, SpMoney) "
        "VALUES (:s, :c, :n, :k, :d, :o, 0, 0) ON CONFLICT (StockID, SpCode) DO NOTHING"));
    db::Query exists(c, QStringLiteral("SELECT SpCount, SpMoney FROM StockInfo WHERE StockID = :s AND SpCode = :c")
                            + Dialect::forUpdate(c));
    struct Held { double qty = 0; db::Money cost; };
    std::map<Key, Held> held;
    for (const auto &[key, m] : keys) {
        exists.bind(QStringLiteral(":s"), key.first).bind(QStringLiteral(":c"), key.second).exec();
        if (!exists.next()) {
            const QVariantMap &g = *m->goods;
            ins.bind(QStringLiteral(":s"), key.first).bind(QStringLiteral(":c"), key.second)
                .bind(QStringLiteral(":n"), FieldOf(g, QStringLiteral("SpName")).toString())
                .bind(QStringLiteral(":k"), FieldOf(g, QStringLiteral("SpKg")).toString())
                .bind(QStringLiteral(":d"), FieldOf(g, QStringLiteral("SpDw")).toString())
                .bind(QStringLiteral(":o"), FieldOf(g, QStringLiteral("SpColor")).toString())
                .exec();
            exists.bind(QStringLiteral(":s"), key.first).bind(QStringLiteral(":c"), key.second).exec();
            if (!exists.next())
                throw db::DbError(QStringLiteral("库存记录创建失败：") + key.second);
        }
        held[key] = {roundQty(exists.value(0).toDouble()), db::Money::fromVariant(exists.value(1))};
    }

    // Every posting rewrites the row's copies of the goods' texts from its line; a text the
    // line does not carry stays as it was.
    const QString copies = QStringLiteral(
        ", SpName = COALESCE(:n, SpName), SpKg = COALESCE(:k, SpKg), SpDW = COALESCE(:d, SpDW),"
        " SpColor = COALESCE(:o, SpColor)");
    db::Query qtyOnly(c, QStringLiteral("UPDATE StockInfo SET SpCount = COALESCE(SpCount, 0) + :q") + copies
                             + QStringLiteral(" WHERE StockID = :s AND SpCode = :c"));
    db::Query withCost(c, QStringLiteral("UPDATE StockInfo SET SpCount = COALESCE(SpCount, 0) + :q, SpMoney = :m")
                              + copies + QStringLiteral(" WHERE StockID = :s AND SpCode = :c"));
    auto copy = [](const QVariantMap &goods, const char *name) {
        const QVariant v = FieldOf(goods, QLatin1String(name));
        return v.isValid() && !v.isNull() ? QVariant(v.toString()) : QVariant(QMetaType::fromType<QString>());
    };
    for (const Move &m : moves) {
        Held &h = held[Key{m.stockId, m.spCode}];
        db::Query *q = &qtyOnly;
        if (m.cost != StockLeg::QuantityOnly) {
            // SpCount moves by m.qty: the adding rule counts it in, the removing rule out.
            const double counted = m.cost == StockLeg::Adding ? m.qty : -m.qty;
            if (const CostRule &r = rule(m.cost))
                h.cost = r(h.qty, h.cost, counted, m.amount, m.price);
            withCost.bind(QStringLiteral(":m"), h.cost);
            q = &withCost;
        }
        q->bind(QStringLiteral(":q"), m.qty).bind(QStringLiteral(":s"), m.stockId)
            .bind(QStringLiteral(":c"), m.spCode)
            .bind(QStringLiteral(":n"), copy(*m.goods, "SpName")).bind(QStringLiteral(":k"), copy(*m.goods, "SpKg"))
            .bind(QStringLiteral(":d"), copy(*m.goods, "SpDW")).bind(QStringLiteral(":o"), copy(*m.goods, "SpColor"));
        if (q->exec() != 1)
            throw db::DbError(QStringLiteral("库存记录更新失败：") + m.spCode);
        h.qty = roundQty(h.qty + m.qty);
    }
}
