/*
 * Builds the SQL by which receipts and payments find, show and settle the bills they name. The
 * table of kinds and the two side definitions supply table names, columns and signs, so each query
 * is written once for both sides. outstandingBills() and billLines() just return a text with its
 * bound values for the caller to run, while the post functions write at once on the given
 * connection. Those neither begin nor commit a transaction: after a thrown error, undoing earlier
 * steps is left to the caller's rollback.
 */
#include "finance/Settlement.h"

#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace Settlement {

QString Kind::dueSql(const QString &alias) const
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    if (opening())
        return QStringLiteral("COALESCE(%1BillMoney, 0)").arg(a);
    // The discount comes off the due amount: 1000 billed with 50 off leaves 950. The brackets let
    // a caller put a minus before the whole.
    return QStringLiteral("(COALESCE(%1BillMoney, 0) - COALESCE(%1NotGetMoney, 0))").arg(a);
}

const std::vector<Kind> &kinds()
{
    // The order counts: within a side it is the order in which outstandingBills() lists the kinds
    // and billLines() numbers its joins. ZlInitMoney stands here twice, and the opening type 1 or
    // 2 tells its rows apart.
    static const std::vector<Kind> all = {
        {QStringLiteral("SX"), QStringLiteral("SXCH"), QStringLiteral("销售出货单"), Side::Sales, +1, 0,
         QStringLiteral("SXMan"), QStringLiteral("SXNote")},
        {QStringLiteral("ST"), QStringLiteral("SXTH"), QStringLiteral("销售退货单"), Side::Sales, -1, 0,
         QStringLiteral("SXMan"), QStringLiteral("SXNote")},
        {QStringLiteral("YS"), QStringLiteral("ZlInitMoney"), QStringLiteral("期初应收款"), Side::Sales, +1, 1,
         QStringLiteral("InMan"), QStringLiteral("InNote")},
        {QStringLiteral("JH"), QStringLiteral("CKJH"), QStringLiteral("采购入库单"), Side::Purchase, +1, 0,
         QStringLiteral("JhMan"), QStringLiteral("JhNote")},
        {QStringLiteral("TH"), QStringLiteral("CKTH"), QStringLiteral("采购退货单"), Side::Purchase, -1, 0,
         QStringLiteral("ThMan"), QStringLiteral("ThNote")},
        {QStringLiteral("YF"), QStringLiteral("ZlInitMoney"), QStringLiteral("期初应付款"), Side::Purchase, +1, 2,
         QStringLiteral("InMan"), QStringLiteral("InNote")},
    };
    return all;
}

// The pointers lead into the static table of kinds(), so they stay good after the list is gone and
// need no deleting.
std::vector<const Kind *> kindsOf(Side s)
{
    std::vector<const Kind *> out;
    for (const Kind &k : kinds())
        if (k.side == s)
            out.push_back(&k);
    return out;
}

// Looks among the kinds of the given side alone, so a purchase text on the sales side gives null,
// as an unknown one does; the caller has to test for it.
const Kind *kindOfText(Side s, const QString &typeText)
{
    for (const Kind *k : kindsOf(s))
        if (k->typeText == typeText.trimmed())
            return k;
    return nullptr;
}

const Kind *kindOfCode(Side s, const QString &billCode)
{
    // A code typed as " sx.0001" is read as SX; two characters decide, whatever follows them.
    const QString prefix = billCode.trimmed().left(2).toUpper();
    for (const Kind *k : kindsOf(s))
        if (k->prefix == prefix)
            return k;
    return nullptr;
}

const SideDef &side(Side s)
{
    static const SideDef sales{Side::Sales, QStringLiteral("SXSK"), QStringLiteral("SK."), QStringLiteral("SKMan"),
                               QStringLiteral("SKNote"), QStringLiteral("ISYS"), QStringLiteral("YsMoney"), +1};
    static const SideDef purchase{Side::Purchase, QStringLiteral("JHFK"), QStringLiteral("FK."),
                                  QStringLiteral("FKMan"), QStringLiteral("FKNote"), QStringLiteral("ISYF"),
                                  QStringLiteral("YfMoney"), -1};
    return s == Side::Sales ? sales : purchase;
}

QStringList accountTexts(db::Connection &c)
{
    QStringList out;
    db::Query q(c, QStringLiteral("SELECT iID, BankName, BankCode FROM ZlBank"));
    q.exec();
    while (q.next())
        out << QStringLiteral("%1)%2)%3").arg(q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
    return out;
}

namespace {
// Moves one stored figure by delta with a relative update, refused (as out of range) when
// the result would leave the money range; a row that is not there is refused as missing.
void moveFigure(db::Connection &c, const QString &table, const QString &column, const QString &key,
                const QVariant &keyValue, db::Money delta, const QString &missing, const QString &beyond)
{
    // The same expression is the new value and the range test, so the row is changed just when the
    // result fits. A stored null counts as 0, and adding within the UPDATE keeps a posting made
    // meanwhile on another connection from being overwritten.
    const QString moved = QStringLiteral("ROUND(COALESCE(%1, 0) + :delta, 4)").arg(column);
    db::Query q(c, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = :k AND %5")
                       .arg(table, column, moved, key, Dialect::inMoneyRange(moved)));
    q.bind(QStringLiteral(":delta"), delta).bind(QStringLiteral(":k"), keyValue);
    if (q.exec() == 1)
        return;
    // No row changed has two possible causes; looking for the key alone tells a figure out of
    // range from a missing row.
    db::Query there(c, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :k").arg(table, key));
    there.bind(QStringLiteral(":k"), keyValue).exec();
    if (there.next())
        throw db::MoneyRangeError(beyond);
    throw db::DbError(missing);
}
} // namespace

void postAccount(db::Connection &c, int bankId, db::Money delta)
{
    moveFigure(c, QStringLiteral("ZlBank"), QStringLiteral("BankMoney"), QStringLiteral("iID"), bankId, delta,
               QStringLiteral("资金帐户%1不存在。").arg(bankId),
               QStringLiteral("资金帐户%1的余额将超出范围，本次操作未执行。").arg(bankId));
}

void postAdvance(db::Connection &c, Side s, const QString &cusCode, db::Money delta)
{
    moveFigure(c, QStringLiteral("ZlCustom"), side(s).advanceColumn, QStringLiteral("CusCode"), cusCode.trimmed(), delta,
               QStringLiteral("往来单位%1不存在。").arg(cusCode.trimmed()),
               QStringLiteral("往来单位%1的%2余额将超出范围，本次操作未执行。")
                   .arg(cusCode.trimmed(), s == Side::Sales ? QStringLiteral("预收款") : QStringLiteral("预付款")));
}

// Within one batch a code may come once: listed twice it finds one row, the CASE takes its first
// amount, and the count of moved rows falls short of n, which is refused as a range error.
void postSettled(db::Connection &c, const Kind &kind, const std::vector<Settled> &bills)
{
    // Bills per statement, well inside the engines' limits on bound values.
    constexpr int PerStatement = 1000;
    const QString opening = kind.opening() ? QStringLiteral(" AND BillType = :k") : QString();
    // 2500 bills go in batches of 1000, 1000 and 500, and an empty list runs nothing. An error in
    // the third batch comes after two have been written, so the caller must roll back.
    for (int first = 0; first < int(bills.size()); first += PerStatement) {
        const int n = std::min<int>(PerStatement, int(bills.size()) - first);
        // The rows locked in the caller's order first, then all moved by one statement: the
        // move finds them by the code list as the lock does (the unique index, however few rows
        // the planner thinks the table has), each bill's amount picked by its code. Both texts
        // are made once per size.
        struct Texts { QString lock, move; };
        thread_local QHash<QString, Texts> made;
        // Opening receivables and payables share the table and so the cached text; that works
        // because the opening type is bound as :k and not written into it. The cache is per thread
        // and needs no lock.
        const QString key = QStringLiteral("%1|%2|%3").arg(kind.table).arg(n).arg(int(c.engine()));
        auto it = made.find(key);
        if (it == made.end()) {
            // The CASE has no ELSE: the WHERE admits just the codes listed in it, so no row meets
            // a null amount.
            const auto moved = [](const QString &cases) {
                return QStringLiteral("ROUND(COALESCE(GetedMoney, 0) + CASE BillCode%1 END, 4)").arg(cases);
            };
            QString amounts;
            for (int i = 0; i < n; ++i)
                amounts += QStringLiteral(" WHEN %1 THEN CAST(%2 AS %3)")
                               .arg(db::rowValue(i, 0), db::rowValue(i, 1), Dialect::moneyType(c.engine()));
            const QString codes = db::valueRows(n, {QStringLiteral("%1")});
            it = made.insert(key, {QStringLiteral("SELECT BillCode FROM %1 WHERE BillCode IN (%2) AND IsSH = :sh%3 ORDER BY BillCode%4")
                                       .arg(kind.table, codes, opening, Dialect::forUpdate(c)),
                                   QStringLiteral("UPDATE %1 SET GetedMoney = %2 WHERE BillCode IN (%3) AND IsSH = :sh%4 AND %5")
                                       .arg(kind.table, moved(amounts), codes, opening, Dialect::inMoneyRange(moved(amounts)))});
        }
        db::Query lock(c, it->lock), move(c, it->move);
        for (db::Query *q : {&lock, &move}) {
            q->bind(QStringLiteral(":sh"), true);
            if (kind.opening())
                q->bind(QStringLiteral(":k"), kind.openingType);
        }
        for (int i = 0; i < n; ++i) {
            const Settled &b = bills[first + i];
            lock.bind(db::rowValue(i, 0), b.code.trimmed());
            move.bind(db::rowValue(i, 0), b.code.trimmed()).bind(db::rowValue(i, 1), b.delta);
        }
        lock.exec();
        QSet<QString> found;
        while (lock.next())
            found.insert(lock.value(0).toString());
        // Checked in the caller's order and before the move, so the error names the first missing
        // bill and nothing of this batch has been written.
        for (int i = 0; i < n; ++i)
            if (!found.contains(bills[first + i].code.trimmed()))
                throw db::DbError(QStringLiteral("%1%2不存在或未审核。").arg(kind.typeText, bills[first + i].code.trimmed()));
        // Every row is there and locked: one left unmoved would leave the range.
        if (move.exec() != n)
            throw db::MoneyRangeError(QStringLiteral("%1的已结金额将超出范围，本次操作未执行。").arg(kind.typeText));
    }
}

void postSettled(db::Connection &c, const Kind &kind, const QString &billCode, db::Money delta)
{
    postSettled(c, kind, std::vector<Settled>{{billCode, delta}});
}

Statement outstandingBills(Side s, const QString &unitCode, const QDate &from, const QDate &to)
{
    Statement st;
    st.binds = {{QStringLiteral(":u"), unitCode.trimmed()}, {QStringLiteral(":sh"), true}};
    if (from.isValid())
        st.binds.emplace_back(QStringLiteral(":first"), QDateTime(from, QTime(0, 0)));
    if (to.isValid())
        st.binds.emplace_back(QStringLiteral(":dayAfterLast"), QDateTime(to.addDays(1), QTime(0, 0)));
    QStringList selects;
    int order = 0;
    for (const Kind *k : kindsOf(s)) {
        // Amounts of a return are turned round for display: 300 due with 100 settled shows as
        // -300, -100 and -200. The WHERE below compares the figures as stored.
        const QString n = k->sign < 0 ? QStringLiteral("0 - ") : QString();
        const QString due = k->dueSql();
        const QString settled = QStringLiteral("COALESCE(GetedMoney, 0)");
        // Rounding both figures to four places keeps a smaller difference from listing a settled
        // bill; <> rather than > lets one settled beyond its due through.
        QString sel = QStringLiteral(
                          "SELECT %1 AS k, BillCode AS 单据编号, dDate AS 业务日期, UnitCode AS 往来单位简码, "
                          "TheUnit AS 往来单位, %2 AS 经手人, %3COALESCE(BillMoney, 0) AS 单据金额, %4 AS 优惠金额, "
                          "%3%5 AS 应收应付, %3%6 AS 已结金额, %3(%5 - %6) AS 未结金额, %7 AS 备注 FROM %8 "
                          "WHERE IsSH = :sh AND UnitCode = :u AND ROUND(%5, 4) <> ROUND(%6, 4)")
                          .arg(order++)
                          .arg(k->handler, n,
                               k->opening() ? QStringLiteral("0") : n + QStringLiteral("COALESCE(NotGetMoney, 0)"),
                               due, settled, k->note, k->table);
        if (k->opening())
            sel += QStringLiteral(" AND BillType = %1").arg(k->openingType);
        if (from.isValid())
            sel += QStringLiteral(" AND dDate >= :first");
        if (to.isValid())
            sel += QStringLiteral(" AND dDate < :dayAfterLast");
        selects << sel;
    }
    // k, numbered 0, 1, 2 in the order of the kinds, serves the sort and is left out of the
    // result.
    st.sql = QStringLiteral("SELECT 单据编号, 业务日期, 往来单位简码, 往来单位, 经手人, 单据金额, 优惠金额, 应收应付, "
                            "已结金额, 未结金额, 备注 FROM (%1) t ORDER BY k, 业务日期, 单据编号")
                 .arg(selects.join(QStringLiteral(" UNION ALL ")));
    return st;
}

Statement billLines(Side s, const QString &billCode, bool storedBillsOnly)
{
    const SideDef &d = side(s);
    const std::vector<const Kind *> ks = kindsOf(s);
    Statement st;
    st.binds = {{QStringLiteral(":c"), billCode.trimmed()}};
    QString joins;
    QStringList stored;
    // One amount over whichever bill the line names, negated on a return.
    auto pick = [&](const std::function<QString(const Kind &, const QString &)> &expr) {
        // The aliases b0, b1, b2 follow the order of ks here and in the joins below, and have to
        // match. With no bill joined the CASE has no branch to take and gives null, the empty
        // amount of a line whose bill is gone.
        QString sql = QStringLiteral("CASE");
        for (size_t i = 0; i < ks.size(); ++i) {
            const QString a = QStringLiteral("b%1").arg(i);
            sql += QStringLiteral(" WHEN %1.BillCode IS NOT NULL THEN %2(%3)")
                       .arg(a, ks[i]->sign < 0 ? QStringLiteral("0 - ") : QString(), expr(*ks[i], a));
        }
        return sql + QStringLiteral(" END");
    };
    for (size_t i = 0; i < ks.size(); ++i) {
        const QString a = QStringLiteral("b%1").arg(i);
        const QString t = QStringLiteral(":t%1").arg(i);
        // Code and type text must both agree, so a line meets at most one of the joined tables, as
        // the type texts of a side differ. An opening balance must have its kind's opening type as
        // well.
        joins += QStringLiteral(" LEFT JOIN %1 %2 ON %2.BillCode = a.BusBillCode AND a.BillType = %3%4")
                     .arg(ks[i]->table, a, t,
                          ks[i]->opening() ? QStringLiteral(" AND %1.BillType = %2").arg(a).arg(ks[i]->openingType)
                                           : QString());
        st.binds.emplace_back(t, ks[i]->typeText);
        stored << QStringLiteral("%1.BillCode IS NOT NULL").arg(a);
    }
    const auto money = [](const Kind &, const QString &a) { return QStringLiteral("COALESCE(%1.BillMoney, 0)").arg(a); };
    const auto discount = [](const Kind &k, const QString &a) {
        return k.opening() ? QStringLiteral("0") : QStringLiteral("COALESCE(%1.NotGetMoney, 0)").arg(a);
    };
    const auto due = [](const Kind &k, const QString &a) { return k.dueSql(a); };
    const auto settled = [](const Kind &, const QString &a) { return QStringLiteral("COALESCE(%1.GetedMoney, 0)").arg(a); };
    // No brackets are needed here since pick() puts them round the expression: 950 due less 400
    // settled is 550, and -550 on a return.
    const auto open = [](const Kind &k, const QString &a) {
        return QStringLiteral("%1 - COALESCE(%2.GetedMoney, 0)").arg(k.dueSql(a), a);
    };
    // The bill amounts come from the bills as they stand now, while 本次收款 is the line's own
    // ThisGet, not negated for a return. Payments get the same column names, so a reader needs one
    // set of fields for both sides.
    st.sql = QStringLiteral("SELECT a.SH AS iSH, a.BusBillCode AS 业务单据号, a.BillType AS 单据类型, %1 AS 单据金额, "
                            "%2 AS 优惠金额, %3 AS 本单应收, %4 AS 已收金额, %5 AS 未收金额, a.ThisGet AS 本次收款, "
                            "a.GetNote AS 备注 FROM %6 a%7 WHERE a.BillCode = :c%8 ORDER BY a.SH")
                 .arg(pick(money), pick(discount), pick(due), pick(settled), pick(open), d.linesTable(), joins,
                      storedBillsOnly ? QStringLiteral(" AND (%1)").arg(stored.join(QStringLiteral(" OR "))) : QString());
    return st;
}

} // namespace Settlement
