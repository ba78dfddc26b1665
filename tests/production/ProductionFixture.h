#pragma once
#include "core/system/Clock.h"
#include "platform/db/Money.h"
#include "production/ProductPosting.h"
#include "production/ProductionBills.h"
#include "tests/common/Fixtures.h"

#include <cmath>
#include <limits>

// Three warehouses, goods P (product), A and B (parts), an operator and a fixed day.
class ProductionFixture : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        if (IsSkipped())
            return;
        for (int id : {1, 2, 3})
            con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"),
                       {{":i", id}, {":n", QStringLiteral("仓库%1").arg(id)}});
    }
    void TearDown() override
    {
        SignedInTest::TearDown();
    }

    static db::Money m(double v) { return db::Money::fromDouble(v); }

    // A product bill: the product in a warehouse with quantity, price and amount, and part
    // lines of (code, warehouse, quantity, price).
    static BillData bill(int ck, const QString &product, double qty, double price, double amount,
                         const std::vector<std::tuple<QString, int, double, double>> &parts)
    {
        BillData b;
        b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"ZZMan", QStringLiteral("张三")},
                    {"CKid", ck}, {"SpCode", product}, {"SpName", QStringLiteral("货品") + product},
                    {"SpQty", m(qty).toVariant()}, {"SpPrice", m(price).toVariant()}, {"SpMoney", m(amount).toVariant()}};
        int sh = 1;
        for (const auto &[code, w, q, p] : parts)
            b.lines.push_back({{"SH", sh++}, {"SpCode", code}, {"SpName", QStringLiteral("货品") + code}, {"CKID", w},
                               {"SpQty", q}, {"SpPrice", m(p).toVariant()}, {"SpMoney", m(q * p).toVariant()}});
        return b;
    }

    void setStock(int ck, const QString &code, double qty, double cost)
    {
        con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :n, :q, :m)"),
                   {{":s", ck}, {":c", code}, {":n", code}, {":q", qty}, {":m", m(cost).toVariant()}});
    }
    // SpCount of a stock row; NaN when there is none.
    double qty(int ck, const QString &code)
    {
        const QVariant v = con().scalar(QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = :s AND SpCode = :c"),
                                        {{":s", ck}, {":c", code}});
        return v.isValid() ? std::round(v.toDouble() * 10000) / 10000 : std::numeric_limits<double>::quiet_NaN();
    }
    db::Money cost(int ck, const QString &code)
    {
        return db::Money::fromVariant(con().scalar(
            QStringLiteral("SELECT SpMoney FROM StockInfo WHERE StockID = :s AND SpCode = :c"), {{":s", ck}, {":c", code}}));
    }
    int count(const QString &sql) { return con().scalar(sql).toInt(); }
    int countRows(const QString &table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
};
