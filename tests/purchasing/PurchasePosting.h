#pragma once
// Builders shared by the purchasing tests: stock rows, receipts, returns and orders saved
// through their posting classes.
#include "core/bill/BillPosting.h"
#include "core/bill/StockStep.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseBills.h"

#include <tuple>
#include <vector>

namespace Purchase {

struct Line {
    QString sp;
    double qty;
    double amount;
    double price;   // discounted price
};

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

inline BillData bill(const std::vector<Line> &lines, const QString &order = {}, int ck = 1)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                {QStringLiteral("CKid"), ck},
                {QStringLiteral("UnitCode"), QStringLiteral("G001")},
                {QStringLiteral("TheUnit"), QStringLiteral("供应商甲")}};
    if (!order.isEmpty())
        b.header.insert(QStringLiteral("DBillCode"), order);
    int sh = 1;
    db::Money total;
    for (const Line &l : lines) {
        total += m(l.amount);
        b.lines.push_back({{QStringLiteral("SH"), sh++},
                           {QStringLiteral("SpCode"), l.sp},
                           {QStringLiteral("SpName"), QStringLiteral("货品") + l.sp},
                           {QStringLiteral("SpQty"), l.qty},
                           {QStringLiteral("SpPrice"), m(l.price).toVariant()},
                           {QStringLiteral("JK"), 1},
                           {QStringLiteral("JKPrice"), m(l.price).toVariant()},
                           {QStringLiteral("SpMoney"), m(l.amount).toVariant()}});
    }
    b.header.insert(QStringLiteral("BillMoney"), total.toVariant());
    return b;
}

inline std::unique_ptr<BillPosting> posting(const BillDef &def, db::Connection &c) { return def.posting(def, c); }

inline QString save(const BillDef &def, db::Connection &c, BillData b) { return posting(def, c)->save(b); }

// An audited order of these goods and quantities.
inline QString auditedOrder(db::Connection &c, const std::vector<std::pair<QString, double>> &lines)
{
    std::vector<Line> l;
    double total = 0;
    for (const auto &[sp, q] : lines) {
        l.push_back({sp, q, q * 2, 2});
        total += q;
    }
    BillData b = bill(l);
    b.header.insert(QStringLiteral("BillQty"), m(total).toVariant());
    auto p = posting(PurchaseBills::order(), c);
    const QString code = p->save(b);
    p->audit(code);
    return code;
}

} // namespace Purchase
