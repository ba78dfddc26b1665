#include "warehouse/StockTools.h"

#include "core/bill/BillTypes.h"
#include "core/bill/StockMovement.h"
#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <QHash>

namespace StockTools {

namespace {

using Key = std::pair<int, QString>;

// Audits change stock rows under row locks; taking the table (PostgreSQL) or the write lock
// of the file (SQLite) first makes them wait until this transaction ends.
void lockStockRows(db::Connection &c)
{
    if (c.isSQLite())
        c.exec(QStringLiteral("UPDATE StockInfo SET SpCount = SpCount WHERE 1 = 0"));
    else
        c.exec(QStringLiteral("LOCK TABLE StockInfo IN EXCLUSIVE MODE"));
}

bool rowExists(db::Connection &c, const RowKey &row)
{
    return c.scalar(QStringLiteral("SELECT SpCode FROM StockInfo WHERE StockID = :s AND SpCode = :c")
                        + Dialect::forUpdate(c),
                    {{QStringLiteral(":s"), row.stockId}, {QStringLiteral(":c"), row.spCode}})
        .isValid();
}

int writeCost(db::Connection &c, const RowKey &row, const db::Money &cost)
{
    return c.exec(QStringLiteral("UPDATE StockInfo SET SpMoney = :m WHERE StockID = :s AND SpCode = :c"),
                  {{QStringLiteral(":m"), cost.toVariant()}, {QStringLiteral(":s"), row.stockId},
                   {QStringLiteral(":c"), row.spCode}});
}

std::optional<db::Money> presetPrice(db::Connection &c, const QString &spCode)
{
    const QVariant v = c.scalar(QStringLiteral("SELECT SpPrice FROM ZlSpInfo WHERE SpCode = :c"),
                                {{QStringLiteral(":c"), spCode}});
    return db::Money::fromVariant(v);
}

} // namespace

int recount(db::Connection &c, const std::function<void()> &meanwhile)
{
    int counted = 0;
    const auto tick = [&] {
        if (meanwhile && ++counted % 1024 == 0)
            meanwhile();
    };
    db::Transaction tr(c);
    lockStockRows(c);
    const std::vector<Movement> legs = StockMovement::legs();
    // Hashed: the read looks a pair up for every line of the book.
    QHash<Key, db::Money> sums;
    db::Binds binds;
    // Line by line, each quantity rounded to four places as its posting rounded it: a sum
    // rounded once could differ from what the postings made.
    const QString sql = StockMovement::lineQuantitiesSql(legs, {}, binds);
    if (!sql.isEmpty()) {
        db::Query q(c, sql);
        // The lines come as they are read: the first are in long before the last.
        q.setStreamed(true);
        q.binds(binds).exec();
        // The columns looked up once: the read runs to every line of the book.
        const int legAt = q.indexOf(QStringLiteral("Leg")), qtyAt = q.indexOf(QStringLiteral("Qty")),
                  stockAt = q.indexOf(QStringLiteral("CKID")), goodsAt = q.indexOf(QStringLiteral("SpCode"));
        while (q.next()) {
            tick();
            const StockLeg &leg = legs[size_t(q.value(legAt).toInt())].leg;
            const db::Money qty = q.money(qtyAt);
            sums[{q.value(stockAt).toInt(), q.value(goodsAt).toString()}] += leg.sign < 0 ? -qty : qty;
        }
    }
    std::vector<std::pair<Key, db::Money>> changed;
    {
        db::Query rows(c, QStringLiteral("SELECT StockID, SpCode, SpCount FROM StockInfo"));
        rows.exec();
        while (rows.next()) {
            tick();
            const auto it = sums.find({rows.value(0).toInt(), rows.value(1).toString()});
            if (it == sums.end())
                continue;
            // A stored quantity beyond the range (a damaged row) is repaired like any other.
            db::Money stored;
            if (!db::Money::fromVariant(rows.value(2), &stored) || stored != it.value())
                changed.emplace_back(it.key(), it.value());
        }
    }
    db::Query upd(c, QStringLiteral("UPDATE StockInfo SET SpCount = :q WHERE StockID = :s AND SpCode = :c"));
    for (const auto &[key, qty] : changed) {
        tick();
        upd.bind(QStringLiteral(":q"), qty.toDouble())
            .bind(QStringLiteral(":s"), key.first)
            .bind(QStringLiteral(":c"), key.second)
            .exec();
    }
    tr.commit();
    return int(changed.size());
}

bool usedByBill(db::Connection &c, const RowKey &row)
{
    // The bills whose header names the warehouse and whose lines name the goods; bill types
    // whose postings make the row again when they need it keep none.
    for (const BillDef &d : BillTypes::all()) {
        const QString column = d.stockRowColumn();
        if (column.isEmpty())
            continue;
        const QString sql = QStringLiteral("SELECT H.BillCode FROM %1 H JOIN %2 L ON L.BillCode = H.BillCode "
                                           "WHERE H.%3 = :s AND L.SpCode = :c LIMIT 1")
                                .arg(d.table, d.linesTable(), column);
        if (c.scalar(sql, {{QStringLiteral(":s"), row.stockId}, {QStringLiteral(":c"), row.spCode}}).isValid())
            return true;
    }
    return false;
}

Outcome deleteRow(db::Connection &c, const RowKey &row)
{
    db::Transaction tr(c);
    if (!rowExists(c, row))
        return Outcome::Gone;
    if (usedByBill(c, row))
        return Outcome::InUse;
    c.exec(QStringLiteral("DELETE FROM StockInfo WHERE StockID = :s AND SpCode = :c"),
           {{QStringLiteral(":s"), row.stockId}, {QStringLiteral(":c"), row.spCode}});
    tr.commit();
    return Outcome::Done;
}

std::optional<db::Money> lastPurchasePrice(db::Connection &c, const RowKey &row)
{
    db::Query q(c, QStringLiteral("SELECT b.JKPrice FROM CKJH a JOIN CKJH_2 b ON a.BillCode = b.BillCode "
                                  "WHERE a.IsSH = :sh AND a.CKid = :s AND b.SpCode = :c "
                                  "ORDER BY a.InputDate DESC, a.BillCode DESC LIMIT 1"));
    q.bind(QStringLiteral(":sh"), true).bind(QStringLiteral(":s"), row.stockId).bind(QStringLiteral(":c"), row.spCode);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return q.money(QStringLiteral("JKPrice"));
}

Outcome setCost(db::Connection &c, const RowKey &row, db::Money cost)
{
    db::Transaction tr(c);
    if (writeCost(c, row, cost) != 1)
        return Outcome::Gone;
    tr.commit();
    return Outcome::Done;
}

Outcome setCostToPreset(db::Connection &c, const RowKey &row)
{
    db::Transaction tr(c);
    if (!rowExists(c, row))
        return Outcome::Gone;
    writeCost(c, row, *presetPrice(c, row.spCode));
    tr.commit();
    return Outcome::Done;
}

Outcome setCostToLastPurchase(db::Connection &c, const RowKey &row)
{
    db::Transaction tr(c);
    if (!rowExists(c, row))
        return Outcome::Gone;
    const std::optional<db::Money> price = lastPurchasePrice(c, row);
    if (!price)
        return Outcome::NoPurchase;
    writeCost(c, row, *price);
    tr.commit();
    return Outcome::Done;
}

namespace {
template <typename Price>
int batch(db::Connection &c, const std::vector<RowKey> &rows, Price price)
{
    db::Transaction tr(c);
    int done = 0;
    for (const RowKey &row : rows) {
        const std::optional<db::Money> p = price(row);
        if (!p)
            continue;
        if (writeCost(c, row, *p) != 1)
            throw db::DbError(QStringLiteral("库存记录已不存在：") + row.spCode);
        ++done;
    }
    tr.commit();
    return done;
}
} // namespace

int setCostsToPreset(db::Connection &c, const std::vector<RowKey> &rows)
{
    // The goods of each listed row, in every warehouse.
    db::Transaction tr(c);
    int done = 0;
    for (const RowKey &row : rows) {
        const int n = c.exec(QStringLiteral("UPDATE StockInfo SET SpMoney = :m WHERE SpCode = :c"),
                             {{QStringLiteral(":m"), presetPrice(c, row.spCode)->toVariant()},
                              {QStringLiteral(":c"), row.spCode}});
        if (n < 1)
            throw db::DbError(QStringLiteral("库存记录已不存在：") + row.spCode);
        done += n;
    }
    tr.commit();
    return done;
}

int setCostsToLastPurchase(db::Connection &c, const std::vector<RowKey> &rows)
{
    return batch(c, rows, [&](const RowKey &r) { return lastPurchasePrice(c, r); });
}

} // namespace StockTools
