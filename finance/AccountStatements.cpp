/*
 * Builds the SQL and bind values of two reports on sales or purchase bills: statement lists single
 * bills, ledger sums them by partner. Both make one SELECT for each kind from Settlement::kindsOf,
 * join them with UNION ALL and collect the values in the returned Statement. They share the row
 * filter, the settled test and the sign handling, so a change to those helpers affects both
 * reports. Nothing is executed here.
 */
#include "finance/AccountStatements.h"

#include <QStringList>

namespace AccountStatements {

namespace {

using Settlement::Kind;
using Settlement::Side;

// The statement shows opening balances as "期初应收" / "期初应付", the lines store "...款".
QString typeText(const Kind &k)
{
    if (!k.opening())
        return k.typeText;
    return k.side == Side::Sales ? QStringLiteral("期初应收") : QStringLiteral("期初应付");
}

// A NULL amount counts as 0; otherwise one missing amount would make a whole difference or
// comparison NULL.
QString money(const QString &col) { return QStringLiteral("COALESCE(%1, 0)").arg(col); }

// The sign of the kind applied to an expression.
QString signedSql(const Kind &k, const QString &expr) { return k.sign < 0 ? QStringLiteral("(0 - %1)").arg(expr) : expr; }

QString settledTest(State state, const QString &settled, const QString &due)
{
    // Both sides are rounded to four places so that tiny remainders from arithmetic do not decide
    // the outcome. The amounts are compared before the kind's sign is applied, because negating
    // both would turn the comparison round.
    if (state == State::Settled)
        return QStringLiteral("ROUND(%1, 4) >= ROUND(%2, 4)").arg(settled, due);
    if (state == State::Unsettled)
        return QStringLiteral("ROUND(%1, 4) < ROUND(%2, 4)").arg(settled, due);
    return {};
}

// Rows of one kind: audited (opening balances: by kind only when the statement lists them),
// dated in the range.
QString where(const Kind &k, int i, bool openingAudited, const QDate &from, const QDate &to, db::Binds &binds)
{
    QStringList w;
    // The upper bound is the start of the day after the last one, so bills at any time of that day
    // are included: a range ending 2024-03-31 takes everything before 2024-04-01 00:00.
    w << QStringLiteral("dDate >= :from%1 AND dDate < :after%1").arg(i);
    binds.emplace_back(QStringLiteral(":from%1").arg(i), QDateTime(from, QTime(0, 0)));
    binds.emplace_back(QStringLiteral(":after%1").arg(i), QDateTime(to.addDays(1), QTime(0, 0)));
    // Ordinary bills must always be audited. Opening balances are held to that only when the
    // caller asks: ledger does, statement does not.
    if (!k.opening() || openingAudited) {
        w << QStringLiteral("IsSH = :sh%1").arg(i);
        binds.emplace_back(QStringLiteral(":sh%1").arg(i), true);
    }
    if (k.opening()) {
        w << QStringLiteral("BillType = :bt%1").arg(i);
        binds.emplace_back(QStringLiteral(":bt%1").arg(i), k.openingType);
    }
    return w.join(QStringLiteral(" AND "));
}

} // namespace

State stateOf(const QString &comboText)
{
    const QString t = comboText.trimmed();
    if (t == QStringLiteral("统计未结算"))
        return State::Unsettled;
    if (t == QStringLiteral("统计已结算"))
        return State::Settled;
    // Any other text, including an empty one, means no filter on settlement.
    return State::All;
}

QString dueTitle(Side side) { return side == Side::Sales ? QStringLiteral("本单应收") : QStringLiteral("本单应付"); }

Settlement::Statement statement(Side side, const QDate &from, const QDate &to, const QString &unitCode,
                                const QString &handler, State state)
{
    Settlement::Statement s;
    QStringList parts;
    int i = 0;
    for (const Kind *k : Settlement::kindsOf(side)) {
        // Numbers the bind names, since all the SELECTs end up in one statement: the first kind
        // uses :from1 and :after1, the second :from2 and :after2.
        ++i;
        const QString due = k->dueSql(), settled = money(QStringLiteral("GetedMoney"));
        QString w = where(*k, i, false, from, to, s.binds);
        // An empty partner code or handler leaves its condition out altogether, and with it the
        // bind value.
        if (!unitCode.isEmpty()) {
            w += QStringLiteral(" AND UnitCode = :unit%1").arg(i);
            s.binds.emplace_back(QStringLiteral(":unit%1").arg(i), unitCode);
        }
        if (!handler.isEmpty()) {
            w += QStringLiteral(" AND %1 = :man%2").arg(k->handler).arg(i);
            s.binds.emplace_back(QStringLiteral(":man%1").arg(i), handler);
        }
        const QString test = settledTest(state, settled, due);
        if (!test.isEmpty())
            w += QStringLiteral(" AND ") + test;
        s.binds.emplace_back(QStringLiteral(":type%1").arg(i), typeText(*k));
        s.binds.emplace_back(QStringLiteral(":done%1").arg(i), QStringLiteral("已结算"));
        s.binds.emplace_back(QStringLiteral(":open%1").arg(i), QStringLiteral("未结算"));
        // Each arg value fills the lowest-numbered place left, wherever it occurs, so i serves all
        // three uses of %2 and the order of the arguments must follow the numbers. Later calls
        // also search the text already inserted, so no inserted piece may contain a percent sign
        // followed by a digit. With sign -1, a due of 100 and 30 settled show as -100 and -30,
        // with -70 open.
        parts << QStringLiteral("SELECT BillCode AS 单据编号, dDate AS 业务日期, %1 AS 经手人, CAST(:type%2 AS VARCHAR(20)) AS 单据类型, "
                                "UnitCode AS 往来单位简码, TheUnit AS 往来单位, %3 AS 订单号, %4 AS 发票号码, "
                                "%5 AS 单据金额, %6 AS 优惠金额, %7 AS %8, %9 AS 已结算金额, %10 AS 未结算金额, "
                                "CASE WHEN ROUND(%11, 4) = ROUND(%12, 4) THEN CAST(:done%2 AS VARCHAR(10)) "
                                "ELSE CAST(:open%2 AS VARCHAR(10)) END AS 结算状态, "
                                "OperMan AS 操作员, SHMan AS 审核人, %13 AS 摘要说明 FROM %14 WHERE %15")
                     .arg(k->handler)
                     .arg(i)
                     .arg(k->opening() ? QStringLiteral("''") : QStringLiteral("DBillCode"),
                          k->opening() ? QStringLiteral("''") : QStringLiteral("FpCode"),
                          signedSql(*k, money(QStringLiteral("BillMoney"))),
                          k->opening() ? QStringLiteral("0") : signedSql(*k, money(QStringLiteral("NotGetMoney"))),
                          signedSql(*k, due), dueTitle(side), signedSql(*k, settled),
                          signedSql(*k, QStringLiteral("(%1 - %2)").arg(due, settled)), due)
                     .arg(settled, k->note, k->table, w);
    }
    // UNION ALL keeps rows that happen to be identical, which a plain UNION would merge into one.
    s.sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") AS SXTable");
    return s;
}

Settlement::Statement ledger(Side side, const QDate &from, const QDate &to, State state)
{
    Settlement::Statement s;
    QStringList parts;
    int i = 0;
    // Each kind sums its three stored amounts once per partner; what is due and still open
    // follow from those sums, so the server groups plain columns.
    const QString bill = QStringLiteral("COALESCE(SUM(BillMoney), 0)"), discount = QStringLiteral("COALESCE(SUM(NotGetMoney), 0)"),
                  settled = QStringLiteral("COALESCE(SUM(GetedMoney), 0)");
    for (const Kind *k : Settlement::kindsOf(side)) {
        ++i;
        // An opening balance has no discount, so its full amount is due; other kinds owe the bill
        // less the discount.
        const QString due = k->opening() ? bill : QStringLiteral("(%1 - %2)").arg(bill, discount);
        // The test works on sums and therefore goes into HAVING, judging a partner's total within
        // one kind and not the single bill. With bills of 100 and 50, the first settled in full
        // and the second not at all, the unsettled ledger keeps the group as 150 due and 50 open,
        // while the unsettled statement lists only the second bill.
        const QString test = settledTest(state, settled, due);
        parts << QStringLiteral("SELECT UnitCode, TheUnit, %1 AS BillMoney, %2 AS NotGetMoney, %3 AS GetPay, "
                                "%4 AS GetedMoney, %5 AS NoGetMoney FROM %6 WHERE %7 GROUP BY UnitCode, TheUnit%8")
                     .arg(signedSql(*k, bill), k->opening() ? QStringLiteral("0") : signedSql(*k, discount),
                          signedSql(*k, due), signedSql(*k, settled),
                          signedSql(*k, QStringLiteral("(%1 - %2)").arg(due, settled)), k->table,
                          where(*k, i, true, from, to, s.binds),
                          test.isEmpty() ? QString() : QStringLiteral(" HAVING ") + test);
    }
    // Adds up the kinds for each partner. The amounts already carry their signs, so 500 from one
    // kind and -80 from another give 420.
    s.sql = QStringLiteral("SELECT UnitCode, TheUnit, SUM(BillMoney) AS BillMoney, SUM(NotGetMoney) AS NotGetMoney, "
                           "SUM(GetPay) AS GetPay, SUM(GetedMoney) AS GetedMoney, SUM(NoGetMoney) AS NoGetMoney FROM (")
            + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") AS MyTable GROUP BY UnitCode, TheUnit");
    return s;
}

} // namespace AccountStatements
