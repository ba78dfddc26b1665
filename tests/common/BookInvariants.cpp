/*
 * Tests whether the books in a database agree with themselves and returns one text per broken
 * rule, so an empty list means that they do. The checks that only read come first: codes, lines,
 * sums, settled amounts and open transactions. Then stock and bank balances are worked out afresh
 * and must come out as stored. As that step can change rows, it has to stay last, or the other
 * checks would see corrected books.
 */
#include "tests/common/BookInvariants.h"

#include "core/bill/BillTypes.h"
#include "finance/MoneyFlows.h"
#include "finance/Settlement.h"
#include "platform/db/Query.h"
#include "warehouse/StockTools.h"

#include <QSet>

namespace BookInvariants {

namespace {

// The first column of each row of a statement, as texts.
QStringList column(db::Connection &c, const QString &sql)
{
    QStringList out;
    db::Query q(c, sql);
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The bills whose settled amount is not what the audited receipts and payments naming them
// settled (a return's the other way).
QStringList settledApart(db::Connection &c)
{
    QStringList out;
    // The settled amount must equal the sign times the sum of the audited lines. With sign 1,
    // lines of 60 and 40 need GetedMoney 100; with sign -1, a line of 30 needs -30. A bill without
    // lines counts as 0, so a settled amount that no receipt backs is found as well.
    for (const Settlement::Kind &k : Settlement::kinds()) {
        const Settlement::SideDef &s = Settlement::side(k.side);
        // An opening kind is narrowed by BillType, so that only its own rows in the table are
        // compared.
        const QString opening = k.opening() ? QStringLiteral(" AND b.BillType = %1").arg(k.openingType) : QString();
        db::Query q(c, QStringLiteral("SELECT b.BillCode FROM %1 b WHERE ABS(COALESCE(b.GetedMoney, 0) - %2 * COALESCE("
                                      "(SELECT SUM(l.ThisGet) FROM %3 l JOIN %4 h ON h.BillCode = l.BillCode WHERE h.IsSH = :sh "
                                      "AND l.BillType = :t AND TRIM(l.BusBillCode) = b.BillCode), 0)) > 0.005%5 ORDER BY b.BillCode")
                           .arg(k.table)
                           .arg(k.sign)
                           .arg(s.linesTable(), s.table, opening));
        q.bind(QStringLiteral(":sh"), true).bind(QStringLiteral(":t"), k.typeText).exec();
        while (q.next())
            out << k.typeText + q.value(0).toString();
    }
    return out;
}

// One "iID=amount" text per bank account, in iID order, so that two snapshots can be compared as
// plain lists.
QStringList balances(db::Connection &c)
{
    QStringList out;
    db::Query q(c, QStringLiteral("SELECT iID, BankMoney FROM ZlBank ORDER BY iID"));
    q.exec();
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('=') + db::Money::fromVariant(q.value(1)).toString();
    return out;
}

} // namespace

QStringList check(db::Connection &c)
{
    QStringList faults;
    // Adds nothing when no rows were found, and names at most ten of them to keep the message
    // short.
    const auto fail = [&](const QString &what, const QStringList &rows) {
        if (!rows.isEmpty())
            faults << what + QStringLiteral(": ") + rows.mid(0, 10).join(QStringLiteral(", "));
    };
    QSet<QString> tables;
    for (const BillDef &d : BillTypes::all()) {
        // Kinds of bill can share a table, so each table is checked once, whatever the case its
        // name is written in.
        if (tables.contains(d.table.toUpper()))
            continue;
        tables.insert(d.table.toUpper());
        fail(QStringLiteral("bill codes twice in %1").arg(d.table),
             column(c, QStringLiteral("SELECT BillCode FROM %1 GROUP BY BillCode HAVING COUNT(*) > 1").arg(d.table)));
        // Such a bill has no _2 table of lines to query.
        if (d.lineless)
            continue;
        fail(QStringLiteral("lines without their bill in %1_2").arg(d.table),
             column(c, QStringLiteral("SELECT DISTINCT l.BillCode FROM %1_2 l WHERE NOT EXISTS "
                                      "(SELECT 1 FROM %1 h WHERE h.BillCode = l.BillCode)")
                           .arg(d.table)));
    }
    // Differences up to 0.005 pass as rounding. A bill of 30.00 with lines of 10.00 and 19.99 is
    // 0.01 off and is reported.
    for (const char *t : {"CKJH", "CKTH", "SXCH", "SXTH", "CKJHD", "SXCHD"})
        fail(QStringLiteral("amounts of %1 not the sums of their lines").arg(QLatin1String(t)),
             column(c, QStringLiteral("SELECT h.BillCode FROM %1 h WHERE ABS(COALESCE(h.BillMoney, 0) - COALESCE("
                                      "(SELECT SUM(l.SpMoney) FROM %1_2 l WHERE l.BillCode = h.BillCode), 0)) > 0.005")
                           .arg(QLatin1String(t))));
    fail(QStringLiteral("settled amounts not those of the receipts and payments"), settledApart(c));
    fail(QStringLiteral("goods codes twice"),
         column(c, QStringLiteral("SELECT SpCode FROM ZlSpInfo GROUP BY SpCode HAVING COUNT(*) > 1")));
    fail(QStringLiteral("partner codes twice"),
         column(c, QStringLiteral("SELECT CusCode FROM ZlCustom GROUP BY CusCode HAVING COUNT(*) > 1")));
    fail(QStringLiteral("a transaction left open"), c.inTransaction() ? QStringList{QStringLiteral("depth %1").arg(c.transactionDepth())}
                                                                     : QStringList());
    // A database error here becomes one more fault, so those already gathered are still returned.
    try {
        // On sound books the recount finds nothing to change, so any count but 0 is a fault.
        if (const int changed = StockTools::recount(c))
            faults << QStringLiteral("the recount changed %1 stock rows").arg(changed);
        // Taken before the recalculation, which may overwrite the balances being compared.
        const QStringList before = balances(c);
        MoneyFlows::recalculate(c);
        const QStringList after = balances(c);
        if (after != before)
            faults << QStringLiteral("the recalculation changed the balances %1 to %2").arg(before.join(u' '), after.join(u' '));
    } catch (const db::DbError &e) {
        faults << QStringLiteral("the recount or recalculation failed: ") + e.message();
    }
    return faults;
}

} // namespace BookInvariants
