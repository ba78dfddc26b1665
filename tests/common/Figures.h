#pragma once
// Money and stock rows as the posting tests state them.
#include "core/bill/StockStep.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"

#include <limits>
#include <utility>

namespace Figures {

inline db::Money m(double v) { return db::Money::fromDouble(v); }

inline void putStock(db::Connection &c, int ck, const QString &sp, double qty, double cost)
{
    c.exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :n, :q, :m)"),
           {{":s", ck}, {":c", sp}, {":n", QStringLiteral("货品") + sp}, {":q", qty}, {":m", m(cost).toVariant()}});
}

// Quantity (four places) and unit cost of a stock row; quantity NaN when there is none.
inline std::pair<double, db::Money> stockOf(db::Connection &c, int ck, const QString &sp)
{
    db::Query q(c, QStringLiteral("SELECT SpCount, SpMoney FROM StockInfo WHERE StockID = :s AND SpCode = :c"));
    q.bind(QStringLiteral(":s"), ck).bind(QStringLiteral(":c"), sp).exec();
    if (!q.next())
        return {std::numeric_limits<double>::quiet_NaN(), {}};
    return {roundQty(q.value(0).toDouble()), db::Money::fromVariant(q.value(1))};
}

} // namespace Figures
