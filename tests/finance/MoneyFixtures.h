#pragma once
// Accounts, fee bills and partner bills for the finance tests, through the posting classes.
#include "core/bill/BillPosting.h"
#include "finance/FeeBills.h"
#include "finance/MoneyFlows.h"
#include "platform/db/Query.h"

namespace Money {

inline db::Money m(double v) { return db::Money::fromDouble(v); }

inline int account(db::Connection &c, const QString &name, double init = 0)
{
    c.exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney, BankInitMoney) VALUES (:n, :c, 0, :i)"),
           {{":n", name}, {":c", QStringLiteral("622-") + name}, {":i", m(init).toVariant()}});
    return c.scalar(QStringLiteral("SELECT MAX(iID) FROM ZlBank")).toInt();
}

inline db::Money balance(db::Connection &c, int bank)
{
    return db::Money::fromVariant(c.scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = :i"), {{":i", bank}}));
}

// A fee bill of these line amounts on the account, dated on the day.
inline BillData feeBill(int bank, const std::vector<double> &amounts, const QDate &day = QDate(2024, 3, 15))
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(day, QTime(0, 0))},
                {QStringLiteral("BankID"), bank},
                {QStringLiteral("BankName"), QStringLiteral("帐户")},
                {QStringLiteral("BankCode"), QStringLiteral("622")}};
    int sh = 1;
    for (double a : amounts) {
        b.lines.push_back({{QStringLiteral("SH"), sh},
                           {QStringLiteral("FeeName"), QStringLiteral("费用%1").arg(sh)},
                           {QStringLiteral("FeeMoney"), m(a).toVariant()}});
        ++sh;
    }
    return b;
}

inline QString saveFee(const BillDef &def, db::Connection &c, BillData b) { return def.posting(def, c)->save(b); }

// Sum of the signed detail rows of the account over every date.
inline db::Money detailSum(db::Connection &c, int bank)
{
    const MoneyFlows::Statement s = MoneyFlows::detail(QDate(1990, 1, 1), QDate(2100, 1, 1), bank);
    db::Query q(c, QStringLiteral("SELECT 收支金额 FROM (") + s.sql + QStringLiteral(") AS d"));
    q.binds(s.binds).exec();
    db::Money sum;
    while (q.next())
        sum += db::Money::fromVariant(q.value(0));
    return sum;
}

} // namespace Money
