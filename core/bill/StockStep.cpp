#include "core/bill/StockStep.h"
#include "core/text/Common.h"

#include "core/bill/CostRules.h"
#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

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

// The text of one of the step's statements for `rows` keys on the connection's engine, made
// once per thread: every audit runs the same few texts, long ones on a large bill.
enum class Text { InsertMissing, LockedRead, Update };
QString statementText(Text kind, db::Engine engine, int rows, const std::function<QString()> &make)
{
    thread_local QHash<quint64, QString> made;
    const quint64 key = quint64(kind) << 40 | quint64(engine) << 32 | quint32(rows);
    const auto hit = made.constFind(key);
    if (hit != made.constEnd())
        return hit.value();
    if (made.size() > 4096)
        made.clear();
    return made.insert(key, make()).value();
}

// Rows per statement: the widest (nine values a row) stays well inside SQLite's 32766 bound
// values and PostgreSQL's 65535.
constexpr int KeysPerStatement = 500;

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

    using Ordered = std::vector<std::pair<Key, const Move *>>;
    const Ordered ordered(keys.begin(), keys.end());
    // A key's place in that order, which the rows held and their changes are kept by.
    auto placeOf = [&ordered](const Key &k) {
        const auto it = std::lower_bound(ordered.begin(), ordered.end(), k,
                                         [](const Ordered::value_type &e, const Key &key) { return e.first < key; });
        return it != ordered.end() && it->first == k ? int(it - ordered.begin()) : -1;
    };

    // A bill's rows are taken by a fixed number of statements whatever its lines (a very
    // large bill in groups, each well inside the engines' limits on bound values).
    auto groups = [](const Ordered &keys, const std::function<void(Ordered::const_iterator, Ordered::const_iterator)> &f) {
        for (size_t at = 0; at < keys.size(); at += KeysPerStatement)
            f(keys.begin() + at, keys.begin() + std::min(keys.size(), at + KeysPerStatement));
    };
    auto text = [](const QVariantMap &goods, const QString &name) {
        const QVariant v = FieldOf(goods, name);
        return v.isValid() && !v.isNull() ? QVariant(v.toString()) : QVariant(QMetaType::fromType<QString>());
    };

    auto beyond = [](const QString &spCode) {
        return QStringLiteral("商品%1的库存数量或成本超出范围，本次操作未执行。").arg(spCode);
    };

    // The missing rows made, in key order; a row another audit adds meanwhile is kept.
    auto insertMissing = [&](const Ordered &keys) {
        groups(keys, [&](Ordered::const_iterator first, Ordered::const_iterator last) {
            const int n = int(last - first);
            db::Query ins(c, statementText(Text::InsertMissing, c.engine(), n, [n] {
                return QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount, "
                                      "SpMoney) VALUES %1 ON CONFLICT (StockID, SpCode) DO NOTHING")
                    .arg(db::valueRows(n, {QStringLiteral("%1"), QStringLiteral("%1"), QStringLiteral("%1"),
                                           QStringLiteral("%1"), QStringLiteral("%1"), QStringLiteral("%1"),
                                           QStringLiteral("0"), QStringLiteral("0")}));
            }));
            int r = 0;
            for (auto it = first; it != last; ++it, ++r) {
                const QVariantMap &goods = *it->second->goods;
                ins.bind(db::rowValue(r, 0), it->first.first).bind(db::rowValue(r, 1), it->first.second)
                    .bind(db::rowValue(r, 2), FieldOf(goods, QStringLiteral("SpName")).toString())
                    .bind(db::rowValue(r, 3), FieldOf(goods, QStringLiteral("SpKg")).toString())
                    .bind(db::rowValue(r, 4), FieldOf(goods, QStringLiteral("SpDw")).toString())
                    .bind(db::rowValue(r, 5), FieldOf(goods, QStringLiteral("SpColor")).toString());
            }
            ins.exec();
        });
    };

    // The rows read under their locks in key order, so two audits sharing goods never deadlock.
    struct Held { double qty = 0; db::Money cost; };
    std::vector<std::optional<Held>> held(ordered.size());
    auto lockedRead = [&](const Ordered &keys) {
        groups(keys, [&](Ordered::const_iterator first, Ordered::const_iterator last) {
            const int n = int(last - first);
            // PostgreSQL locks the rows as the sort hands them on; a join on the values plans
            // once for the connection, where a list of row values is planned again on every run.
            // SQLite holds the whole file already: there the rows need no order, and a sort
            // would cost a temporary table.
            db::Query read(c, statementText(Text::LockedRead, c.engine(), n, [&c, n] {
                const QString join = QStringLiteral("SELECT s.StockID, s.SpCode, s.SpCount, s.SpMoney FROM StockInfo s "
                                                    "JOIN (VALUES %1) v ON s.StockID = v.column1 AND s.SpCode = v.column2");
                return Dialect::pick(c, join.arg(db::valueRows(n, {QStringLiteral("%1"), QStringLiteral("%1")})),
                                     join.arg(db::valueRows(n, {QStringLiteral("CAST(%1 AS INTEGER)"),
                                                                QStringLiteral("CAST(%1 AS TEXT)")}))
                                         + QStringLiteral(" ORDER BY s.StockID, s.SpCode FOR UPDATE OF s"));
            }));
            int r = 0;
            for (auto it = first; it != last; ++it, ++r)
                read.bind(db::rowValue(r, 0), it->first.first).bind(db::rowValue(r, 1), it->first.second);
            read.exec();
            while (read.next()) {
                const Key key{read.value(0).toInt(), read.value(1).toString()};
                const int place = placeOf(key);
                if (place < 0)
                    continue;
                try {
                    held[place] = Held{roundQty(read.value(2).toDouble()), db::Money::fromVariant(read.value(3))};
                } catch (const db::MoneyRangeError &) {
                    throw db::MoneyRangeError(beyond(key.second));
                }
            }
        });
    };

    if (c.isSQLite()) {
        // The whole file is this transaction's (BEGIN IMMEDIATE): the rows are read first and
        // only the missing ones made, as the insert writes them, since nobody else can.
        lockedRead(ordered);
        Ordered missing;
        for (size_t i = 0; i < ordered.size(); ++i)
            if (!held[i])
                missing.push_back(ordered[i]);
        if (!missing.empty()) {
            insertMissing(missing);
            for (size_t i = 0; i < ordered.size(); ++i)
                if (!held[i])
                    held[i] = Held{0, db::Money()};
        }
    } else {
        // Missing rows first: rows made by the insert are held until the transaction ends,
        // so none is locked out of order by the read after it.
        insertMissing(ordered);
        lockedRead(ordered);
    }
    for (size_t i = 0; i < ordered.size(); ++i)
        if (!held[i])
            throw db::DbError(QStringLiteral("库存记录创建失败：") + ordered[i].first.second);

    // The lines in SH order, each costed on what the ones before left; a row then moves by
    // its lines' quantities at once and takes the cost the last costed line left. Every
    // posting rewrites the row's copies of the goods' texts from its lines; a text no line
    // carries stays as it was.
    struct Change {
        double qty = 0;
        bool costed = false;
        db::Money cost;
        QVariant texts[4];
    };
    static const QString textNames[] = {QStringLiteral("SpName"), QStringLiteral("SpKg"), QStringLiteral("SpDW"),
                                        QStringLiteral("SpColor")};
    std::vector<Change> changes(ordered.size());
    for (const Move &m : moves) try {
        const int place = placeOf(Key{m.stockId, m.spCode});
        Held &h = *held[place];
        Change &ch = changes[place];
        if (m.cost != StockLeg::QuantityOnly) {
            // SpCount moves by m.qty: the adding rule counts it in, the removing rule out.
            const double counted = m.cost == StockLeg::Adding ? m.qty : -m.qty;
            if (const CostRule &r = rule(m.cost))
                h.cost = r(h.qty, h.cost, counted, m.amount, m.price);
            ch.costed = true;
            ch.cost = h.cost;
        }
        ch.qty += m.qty;
        for (int t = 0; t < 4; ++t) {
            const QVariant v = text(*m.goods, textNames[t]);
            if (!v.isNull() || !ch.texts[t].isValid())
                ch.texts[t] = v;
        }
        h.qty = roundQty(h.qty + m.qty);
    } catch (const db::MoneyRangeError &) {
        throw db::MoneyRangeError(beyond(m.spCode));
    }
    if (c.isSQLite()) {
        // In the process there is no round trip to save: one kept statement run per row costs
        // SQLite less than a join on a list of values, which it materialises first.
        db::Query upd(c, QStringLiteral(
            "UPDATE StockInfo SET SpCount = COALESCE(SpCount, 0) + :q, "
            "SpMoney = CASE WHEN :costed = 1 THEN :cost ELSE SpMoney END, "
            "SpName = COALESCE(:name, SpName), SpKg = COALESCE(:kg, SpKg), "
            "SpDW = COALESCE(:dw, SpDW), SpColor = COALESCE(:color, SpColor) "
            "WHERE StockID = :ck AND SpCode = :sp"));
        for (size_t i = 0; i < ordered.size(); ++i) {
            const Change &ch = changes[i];
            upd.bind(":q", ch.qty).bind(":costed", ch.costed ? 1 : 0);
            if (ch.costed)
                upd.bind(":cost", ch.cost);
            else
                upd.bind(":cost", QVariant());
            upd.bind(":name", ch.texts[0]).bind(":kg", ch.texts[1]).bind(":dw", ch.texts[2])
                .bind(":color", ch.texts[3]).bind(":ck", ordered[i].first.first).bind(":sp", ordered[i].first.second);
            if (upd.exec() != 1)
                throw db::DbError(QStringLiteral("库存记录更新失败：") + ordered[i].first.second);
        }
        return;
    }
    groups(ordered, [&](Ordered::const_iterator first, Ordered::const_iterator last) {
        const int n = int(last - first);
        db::Query upd(c, statementText(Text::Update, c.engine(), n, [&c, n] {
            const QString real = QStringLiteral("CAST(%1 AS ") + Dialect::floatType(c.engine()) + QLatin1Char(')');
            const QString money = QStringLiteral("CAST(%1 AS ") + Dialect::moneyType(c.engine()) + QLatin1Char(')');
            const QString integer = QStringLiteral("CAST(%1 AS INTEGER)"), str = QStringLiteral("CAST(%1 AS TEXT)");
            return QStringLiteral(
                "UPDATE StockInfo SET SpCount = COALESCE(StockInfo.SpCount, 0) + v.column3, "
                "SpMoney = CASE WHEN v.column4 = 1 THEN v.column5 ELSE StockInfo.SpMoney END, "
                "SpName = COALESCE(v.column6, StockInfo.SpName), SpKg = COALESCE(v.column7, StockInfo.SpKg), "
                "SpDW = COALESCE(v.column8, StockInfo.SpDW), SpColor = COALESCE(v.column9, StockInfo.SpColor) "
                "FROM (VALUES %1) v WHERE StockInfo.StockID = v.column1 AND StockInfo.SpCode = v.column2")
                .arg(db::valueRows(n, {integer, str, real, integer, money, str, str, str, str}));
        }));
        int r = 0;
        for (auto it = first; it != last; ++it, ++r) {
            const Change &ch = changes[it - ordered.begin()];
            upd.bind(db::rowValue(r, 0), it->first.first).bind(db::rowValue(r, 1), it->first.second)
                .bind(db::rowValue(r, 2), ch.qty).bind(db::rowValue(r, 3), ch.costed ? 1 : 0);
            if (ch.costed)
                upd.bind(db::rowValue(r, 4), ch.cost);
            else
                upd.bind(db::rowValue(r, 4), QVariant());
            for (int t = 0; t < 4; ++t)
                upd.bind(db::rowValue(r, 5 + t), ch.texts[t]);
        }
        if (upd.exec() != n)
            throw db::DbError(QStringLiteral("库存记录更新失败：") + first->first.second);
    });
}
