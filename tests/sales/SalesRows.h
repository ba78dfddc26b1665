/*
 * Gives the sales tests their data: the row builders insert master and stock rows straight into
 * the tables, bill() puts a BillData together in memory, and stock() and rows() read results back.
 * Nothing here saves or audits a bill; that is left to the postings under test. A warehouse comes
 * first, because its generated ID is needed by setStock, stock and bill.
 */
#pragma once
#include "core/bill/BillPosting.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

// Builders of the sales tests: a warehouse, goods and customers, stock rows and bills as the
// entry forms hand them to the postings.
namespace SalesRows {

// Reads the generated ID back by name, so use a name that is not yet in the table.
inline int warehouse(db::Connection &c, const QString &name)
{
    c.exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (:n)"), {{":n", name}});
    return c.scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = :n"), {{":n", name}}).toInt();
}

// The purchase price is set to half the sale price, 5 for goods sold at 10. No stock row is made.
inline void goods(db::Connection &c, const QString &code, double salePrice, const QString &barcode = {})
{
    c.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpOutPrice, SpPrice, SpState, SpSN, SpNote) "
                          "VALUES (:c, :n, :p, :pp, :s, :sn, :note)"),
           {{":c", code}, {":n", QStringLiteral("货品") + code}, {":p", db::Money::fromDouble(salePrice).toVariant()},
            {":pp", db::Money::fromDouble(salePrice / 2).toVariant()}, {":s", QStringLiteral("启用")}, {":sn", barcode},
            {":note", QString()}});
}

// The discount is a factor, so the default 1 means full price.
inline void customer(db::Connection &c, const QString &code, double discount = 1)
{
    c.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice, CusAddr, CusPhone, CusMan) "
                          "VALUES (:c, :n, :p, :a, :t, :m)"),
           {{":c", code}, {":n", QStringLiteral("客户") + code}, {":p", db::Money::fromDouble(discount).toVariant()},
            {":a", QStringLiteral("地址")}, {":t", QStringLiteral("电话")}, {":m", QStringLiteral("联系人")}});
}

// Inserts without looking for an existing row; clear StockInfo first when setting the same goods
// again.
inline void setStock(db::Connection &c, int ck, const QString &code, double qty, double cost = 0)
{
    c.exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :n, :q, :m)"),
           {{":s", ck}, {":c", code}, {":n", code}, {":q", qty}, {":m", db::Money::fromDouble(cost).toVariant()}});
}

// SpCount of the row; NaN without one.
inline double stock(db::Connection &c, int ck, const QString &code)
{
    db::Query q(c, QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = :s AND SpCode = :c"));
    q.bind(QStringLiteral(":s"), ck).bind(QStringLiteral(":c"), code).exec();
    // NaN keeps a missing row apart from a row holding 0, and an EXPECT_DOUBLE_EQ on it fails
    // whatever the expected value.
    return q.next() ? q.value(0).toDouble() : std::numeric_limits<double>::quiet_NaN();
}

// Table and condition become part of the SQL text; values belong in b under the names that the
// condition uses.
inline int rows(db::Connection &c, const QString &table, const QString &where = {}, const db::Binds &b = {})
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where), b)
        .toInt();
}

using Line = std::tuple<QString, double, double>;   // goods code, quantity, price

// A sales bill of the customer's lines (SH 1, 2, ...), discount factor 1.
inline BillData bill(int ck, const std::vector<Line> &lines, const QString &customer = QStringLiteral("K1"),
                     const QString &order = {})
{
    // The result has no BillCode, so a posting treats it as new. To edit a stored bill, a test
    // adds the code itself.
    BillData b;
    db::Money total;
    double qty = 0;
    int sh = 0;
    for (const auto &[code, q, p] : lines) {
        // Line amount in db::Money, price times quantity: 2.25 at 5 gives 11.25. The header total
        // is the sum of these, so it agrees with the lines.
        const db::Money amount = db::Money::fromDouble(p).mul(q);
        total += amount;
        qty += q;
        // The increment comes before the use, so numbering starts at 1. JK is the factor 1, which
        // is why JKPrice equals SpPrice.
        b.lines.push_back({{"SH", ++sh}, {"SpCode", code}, {"SpName", QStringLiteral("货品") + code}, {"SpColor", QString()},
                           {"SpKg", QString()}, {"SpDw", QString()}, {"SpQty", q},
                           {"SpPrice", db::Money::fromDouble(p).toVariant()}, {"JK", 1.0},
                           {"JKPrice", db::Money::fromDouble(p).toVariant()}, {"SpMoney", amount.toVariant()},
                           {"SpNote", QString()}});
    }
    // The date is fixed so that bill codes are predictable. NotGetMoney starts at 0, and tests
    // that need a discount replace it.
    b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"SXMan", QStringLiteral("张三")},
                {"UnitCode", customer}, {"TheUnit", QStringLiteral("客户") + customer}, {"CKid", ck},
                {"BillMoney", total.toVariant()}, {"BillQty", db::Money::fromDouble(qty).toVariant()},
                {"NotGetMoney", db::Money().toVariant()}};
    // Without an order the key is left out altogether rather than stored empty.
    if (!order.isEmpty())
        b.header.insert(QStringLiteral("DBillCode"), order);
    return b;
}

} // namespace SalesRows
