#pragma once
// Builders shared by the warehouse tests: stock rows and the four stock bills saved through
// their posting classes.
#include "core/bill/BillPosting.h"
#include "core/bill/StockStep.h"
#include "platform/db/Query.h"
#include "tests/common/Figures.h"
#include "warehouse/StockBills.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Stock {

using Figures::m;
using Figures::putStock;
using Figures::stockOf;

// One line: quantity, price and amount; for a stocktaking counted and book quantity.
struct Line {
    QString sp;
    double a, b, c = 0;
};

// A bill of the kind: "RK" SPRK, "CK" SPCK, "PD" KCPD (warehouse ck), "DB" CKDB from ck to `to`.
inline BillDef defOf(char kind)
{
    return kind == 'R' ? StockBills::stockIn() : kind == 'C' ? StockBills::stockOut()
         : kind == 'P' ? StockBills::stocktaking() : StockBills::transfer();
}

inline BillData bill(char kind, const std::vector<Line> &lines, int ck = 1, int to = 2)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}};
    if (kind == 'D') {
        b.header.insert(QStringLiteral("OutCK"), ck);
        b.header.insert(QStringLiteral("InCK"), to);
    } else {
        b.header.insert(QStringLiteral("CKid"), ck);
    }
    if (kind == 'R' || kind == 'C')
        b.header.insert(QStringLiteral("InOutType"), QStringLiteral("盘盈"));
    int sh = 1;
    for (const Line &l : lines) {
        QVariantMap line{{QStringLiteral("SH"), sh++}, {QStringLiteral("SpCode"), l.sp},
                         {QStringLiteral("SpName"), QStringLiteral("货品") + l.sp}};
        if (kind == 'P') {
            line.insert(QStringLiteral("SpPDQty"), l.a);
            line.insert(QStringLiteral("SpSysQty"), l.b);
        } else {
            line.insert(QStringLiteral("SpQty"), l.a);
            line.insert(QStringLiteral("SpPrice"), m(l.b).toVariant());
            line.insert(QStringLiteral("SpMoney"), m(l.c).toVariant());
        }
        b.lines.push_back(line);
    }
    return b;
}

inline std::unique_ptr<BillPosting> posting(char kind, db::Connection &c)
{
    const BillDef def = defOf(kind);
    return def.posting(def, c);
}

inline QString save(char kind, db::Connection &c, BillData b) { return posting(kind, c)->save(b); }

} // namespace Stock
