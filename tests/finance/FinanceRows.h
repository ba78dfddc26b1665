/*
 * Inserts rows with plain SQL, bypassing the forms and posting classes, so a test can start from
 * states such as a partly settled bill, and reads single figures back as db::Money. Amounts come
 * in as double and pass through m() before they are bound. Table and column names are pasted into
 * the SQL text because they cannot be bound, so they must be literals from the tests.
 */
#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "tests/common/Figures.h"

#include <QDateTime>

// Builders of the finance tests: partners, money accounts and settleable bills as stored.
namespace FinanceRows {

using Figures::m;

// The name is 单位 plus the code, the same text settleable writes to TheUnit, so bills and partner
// agree.
inline void partner(db::Connection &c, const QString &code, double ys = 0, double yf = 0)
{
    c.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, YsMoney, YfMoney) VALUES (:c, :n, :ys, :yf)"),
           {{":c", code}, {":n", QStringLiteral("单位") + code}, {":ys", m(ys).toVariant()}, {":yf", m(yf).toVariant()}});
}

// The new id is read back by name, so account names have to be unique within a test.
inline int bankAccount(db::Connection &c, const QString &name, double balance = 0)
{
    c.exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney) VALUES (:n, :c, :m)"),
           {{":n", name}, {":c", QStringLiteral("6222") + name}, {":m", m(balance).toVariant()}});
    return c.scalar(QStringLiteral("SELECT iID FROM ZlBank WHERE BankName = :n"), {{":n", name}}).toInt();
}

// A trade bill header (SXCH, SXTH, CKJH, CKTH) or an opening balance (ZlInitMoney with kind).
inline void settleable(db::Connection &c, const QString &table, const QString &code, const QString &unit, double amount,
                       double discount = 0, double settled = 0, bool audited = true, const QDate &day = QDate(2024, 3, 1),
                       int openingKind = 0)
{
    // Any kind but 0 adds the BillType column, which the trade bill inserts leave out.
    const bool opening = openingKind != 0;
    // %2 and %3 extend the column and value lists together, and the two bind lists below differ
    // only by :k to match. With amount 100, discount 10 and settled 20 the row leaves 70 open.
    c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, BillMoney, NotGetMoney, GetedMoney, IsSH%2) "
                          "VALUES (:c, :d, :u, :t, :b, :n, :g, :sh%3)")
               .arg(table, opening ? QStringLiteral(", BillType") : QString(), opening ? QStringLiteral(", :k") : QString()),
           opening ? db::Binds{{":c", code}, {":d", QDateTime(day, QTime(0, 0))}, {":u", unit}, {":t", QStringLiteral("单位") + unit},
                               {":b", m(amount).toVariant()}, {":n", m(discount).toVariant()}, {":g", m(settled).toVariant()},
                               {":sh", audited}, {":k", openingKind}}
                   : db::Binds{{":c", code}, {":d", QDateTime(day, QTime(0, 0))}, {":u", unit}, {":t", QStringLiteral("单位") + unit},
                               {":b", m(amount).toVariant()}, {":n", m(discount).toVariant()}, {":g", m(settled).toVariant()},
                               {":sh", audited}});
}

inline db::Money money(db::Connection &c, const QString &sql, const db::Binds &b = {})
{
    return db::Money::fromVariant(c.scalar(sql, b));
}
// Works for trade bills and opening balances alike, since settleable fills BillCode and GetedMoney
// in both.
inline db::Money settledOf(db::Connection &c, const QString &table, const QString &code)
{
    return money(c, QStringLiteral("SELECT GetedMoney FROM %1 WHERE BillCode = :c").arg(table), {{":c", code}});
}
inline db::Money bankOf(db::Connection &c, int id)
{
    return money(c, QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = :i"), {{":i", id}});
}
// The column is YsMoney or YfMoney, the two advance figures that partner fills.
inline db::Money advanceOf(db::Connection &c, const QString &code, const char *column)
{
    return money(c, QStringLiteral("SELECT %1 FROM ZlCustom WHERE CusCode = :c").arg(QLatin1String(column)), {{":c", code}});
}

} // namespace FinanceRows
