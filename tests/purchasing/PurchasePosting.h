#pragma once
// Builders shared by the purchasing tests: stock rows, receipts, returns and orders saved
// through their posting classes.
#include "core/bill/BillPosting.h"
#include "core/bill/StockStep.h"
#include "platform/db/Query.h"
#include "purchasing/PurchaseBills.h"
#include "tests/common/Figures.h"

#include <tuple>
#include <vector>

namespace Purchase {

struct Line {
    QString sp;
    double qty;
    double amount;
    double price;   // discounted price
};

using Figures::m;
using Figures::putStock;
using Figures::stockOf;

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
