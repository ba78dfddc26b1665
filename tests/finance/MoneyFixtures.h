#pragma once
// Accounts, fee bills and partner bills for the finance tests, through the posting classes.
#include "core/bill/BillPosting.h"
#include "finance/BankBills.h"
#include "finance/FeeBills.h"
#include "finance/MoneyFlows.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "tests/common/Figures.h"
#include "tests/common/Fixtures.h"

namespace Money {

using Figures::m;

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

// A deposit or withdrawal on `bank`, or a transfer from `bank` to `to`, of the amount,
// stored under the code given (empty: none, as a dialog shows it).
inline BillData bankBill(BankBills::Kind k, int bank, double amount, int to = 0, const QString &code = QStringLiteral("auto"))
{
    const BankBills::Words &w = BankBills::words(k);
    BillData b;
    b.insertAs = true;
    b.header = {{QStringLiteral("BillCode"), code}, {QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                {w.manColumn, QStringLiteral("张三")}, {w.moneyColumn, m(amount).toVariant()}};
    if (k == BankBills::Kind::Transfer) {
        b.header.insert(QStringLiteral("BankOutID"), bank);
        b.header.insert(QStringLiteral("BankInID"), to);
    } else {
        b.header.insert(QStringLiteral("BankID"), bank);
    }
    return b;
}

// Stores the bill under a fresh code of its kind (the code a dialog draws).
inline QString saveBank(db::Connection &c, BankBills::Kind k, BillData b)
{
    const BillDef def = BankBills::bill(k);
    if (b.code() == QStringLiteral("auto")) {
        const int n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.table)).toInt() + 1;
        b.header.insert(QStringLiteral("BillCode"), def.prefix + QStringLiteral("20240315-%1").arg(n, 5, 10, QLatin1Char('0')));
    }
    return def.posting(def, c)->save(b);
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

// Money bills on both engines, saved by 操作员甲 on 2024-03-15.
class MoneyTest : public SignedInTest {};
