/*
 * Builds the account statements from one table of flows and moves account balances at audit and
 * un-audit. The table feeds balances(), one sum per flow, and detail(), one union over the flows;
 * recalculate() runs the sums and rewrites BankMoney from them. Day to day the balances move by
 * legs instead: AccountPosting hands the stored header to postLegs(), which posts through
 * Settlement::postAccount(). Both ways must agree on sign and filter, or a recalculation would
 * shift balances that the audits had built up.
 */
#include "finance/MoneyFlows.h"

#include "core/data/Dialect.h"
#include "finance/Settlement.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace MoneyFlows {

const std::vector<Flow> &flows()
{
    // The flag's value is fixed to false, so a flow given a flag column counts just the bills
    // where that flag is off. The kind is UTF-8 text, the other names plain ASCII.
    auto f = [](const char *kind, const char *table, const char *account, const char *name, const char *code,
                const char *note, const char *amount, int sign, const char *flag = "", int billType = 0) {
        return Flow{QString::fromUtf8(kind), QString::fromLatin1(table), QString::fromLatin1(account),
                    QString::fromLatin1(name), QString::fromLatin1(code), QString::fromLatin1(note),
                    QString::fromLatin1(amount), sign, QString::fromLatin1(flag), false, billType};
    };
    // A transfer is one bill but two flows: 500 moved from account 1 to account 2 counts -500
    // under BankOutID and +500 under BankInID.
    static const std::vector<Flow> all = {
        f("日常收入", "SRDJ", "BankID", "BankName", "BankCode", "SRRemark", "BillMoney", +1),
        f("日常支出", "ZCDJ", "BankID", "BankName", "BankCode", "ZCRemark", "BillMoney", -1),
        f("销售收入", "SXSK", "BankID", "BankName", "BankCode", "SKNote", "GetedMoney", +1, "ISYS"),
        f("银行存款", "InBank", "BankID", "BankName", "BankCode", "InNote", "InMoney", +1),
        f("银行取款", "OutBank", "BankID", "BankName", "BankCode", "OutNote", "OutMoney", -1),
        f("银行转账转出", "TrunBank", "BankOutID", "BankOutName", "BankOutCode", "TrunNote", "TrunMoney", -1),
        f("银行转账转入", "TrunBank", "BankInID", "BankInName", "BankInCode", "TrunNote", "TrunMoney", +1),
        f("预收款项", "YSYFMoney", "BankID", "BankName", "BankCode", "yyNote", "yyMoney", +1, "", 1),
        f("预付款项", "YSYFMoney", "BankID", "BankName", "BankCode", "yyNote", "yyMoney", -1, "", 2),
        f("采购支出", "JHFK", "BankID", "BankName", "BankCode", "FKNote", "GetedMoney", -1, "ISYF"),
    };
    return all;
}

// Flows with a flag or a bill type are left out, because a leg carries no filter to test them by:
// TrunBank yields two legs, SXSK and YSYFMoney none.
std::vector<AccountLeg> legsOf(const QString &table)
{
    std::vector<AccountLeg> legs;
    for (const Flow &f : flows())
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && f.flagColumn.isEmpty() && f.billType == 0)
            legs.push_back({f.account, f.amount, f.sign});
    return legs;
}

void postLegs(db::Connection &c, const std::vector<AccountLeg> &legs, const QVariantMap &header, int direction)
{
    std::vector<std::pair<int, db::Money>> moves;
    for (const AccountLeg &leg : legs) {
        const db::Money amount = db::Money::fromVariant(header.value(leg.amount));
        // The two signs multiply: un-auditing a withdrawal of 200 gives -1 * -1, so 200 goes back
        // into the account.
        moves.emplace_back(header.value(leg.account).toInt(), direction * leg.sign > 0 ? amount : -amount);
    }
    std::sort(moves.begin(), moves.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[id, delta] : moves)
        Settlement::postAccount(c, id, delta);
}

namespace {

// The audited test and the flow's own filter, its values bound under names of flow i.
QString filters(const Flow &f, int i, db::Binds &binds)
{
    // The number keeps the names apart when detail() joins the flows into one text: flow 3 binds
    // :sh3 and :st3, flow 8 binds :sh8 and :bt8.
    QString w = QStringLiteral("IsSH = :sh%1").arg(i);
    binds.emplace_back(QStringLiteral(":sh%1").arg(i), true);
    if (!f.flagColumn.isEmpty()) {
        w += QStringLiteral(" AND %1 = :st%2").arg(f.flagColumn).arg(i);
        binds.emplace_back(QStringLiteral(":st%1").arg(i), f.flagValue);
    }
    if (f.billType != 0) {
        w += QStringLiteral(" AND BillType = :bt%1").arg(i);
        binds.emplace_back(QStringLiteral(":bt%1").arg(i), f.billType);
    }
    return w;
}

QString signedAmount(const Flow &f)
{
    const QString a = QStringLiteral("COALESCE(%1, 0)").arg(f.amount);
    return f.sign > 0 ? a : QStringLiteral("0 - ") + a;
}

} // namespace

std::vector<Statement> balances()
{
    std::vector<Statement> sums;
    int i = 0;
    for (const Flow &f : flows()) {
        Statement s;
        // Bills with a null account fall into a group of their own with a null BankID, which the
        // reader has to skip.
        s.sql = QStringLiteral("SELECT %1 AS BankID, SUM(%2) AS BillMoney FROM %3 WHERE %4 GROUP BY %1")
                    .arg(f.account, signedAmount(f), f.table, filters(f, ++i, s.binds));
        sums.push_back(std::move(s));
    }
    return sums;
}

Statement detail(const QDate &from, const QDate &to, int bankId)
{
    Statement s;
    QStringList parts;
    // The end is the midnight after the last day: for 1 to 3 March a bill of 3 March 18:00 still
    // counts, one of 4 March 00:00 does not.
    const QDateTime first(from, QTime(0, 0)), after(to.addDays(1), QTime(0, 0));
    int i = 0;
    for (const Flow &f : flows()) {
        ++i;
        parts << QStringLiteral("SELECT BillCode AS 单据编号, dDate AS 业务日期, CAST(:kind%1 AS VARCHAR(20)) AS 收支类型, %2 AS 帐户编号, "
                                "%3 AS 银行名称, %4 AS 卡号, %5 AS 摘要说明, %6 AS 收支金额 FROM %7 "
                                "WHERE dDate >= :from%1 AND dDate < :after%1 AND %8")
                     .arg(i)
                     .arg(f.account, f.nameCopy, f.codeCopy, f.note, signedAmount(f), f.table, filters(f, i, s.binds));
        s.binds.emplace_back(QStringLiteral(":kind%1").arg(i), f.kindText);
        s.binds.emplace_back(QStringLiteral(":from%1").arg(i), first);
        s.binds.emplace_back(QStringLiteral(":after%1").arg(i), after);
    }
    s.sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") AS BankTable");
    if (bankId > 0) {
        // The filter stands outside the union, where the flows' differing account columns share
        // one name.
        s.sql += QStringLiteral(" WHERE 帐户编号 = :bank");
        s.binds.emplace_back(QStringLiteral(":bank"), bankId);
    }
    return s;
}

void recalculate(db::Connection &c)
{
    db::Transaction t(c);
    // Audits post relative to the locked row, so each lands before or after this, never lost.
    {
        db::Query lock(c, QStringLiteral("SELECT iID FROM ZlBank") + Dialect::forUpdate(c));
        lock.exec();
        while (lock.next()) {
        }
    }
    // Nothing is written past the range: a bound in place of the true sum would be a wrong
    // balance. The tables' sums are added exactly, so only the whole must fit.
    auto beyond = [](int id) {
        return db::MoneyRangeError(QStringLiteral("资金帐户%1的收支合计超出范围，余额未重算。").arg(id));
    };
    // Totals are kept in 128 bits, so two flows may together pass 64 bits before a third of
    // opposite sign brings them back.
    std::map<int, __int128> sums;
    for (const Statement &s : balances()) {
        db::Query q(c, s.sql);
        q.binds(s.binds).exec();
        while (q.next())
            if (!q.value(0).isNull()) {
                const int id = q.value(0).toInt();
                try {
                    sums[id] += db::Money::fromVariant(q.value(1)).raw();
                } catch (const db::MoneyRangeError &) {
                    throw beyond(id);
                }
            }
    }
    for (const auto &[id, sum] : sums)
        if (!db::Money::fits(sum))
            throw beyond(id);
    // Accounts that no flow names keep this 0. It has to come after the range check above and
    // before the sums are written below.
    c.exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 0"));
    db::Query u(c, QStringLiteral("UPDATE ZlBank SET BankMoney = :m WHERE iID = :id"));
    for (const auto &[id, sum] : sums)
        u.bind(QStringLiteral(":m"), db::Money::fromRaw(std::int64_t(sum)).toVariant()).bind(QStringLiteral(":id"), id).exec();
    t.commit();
}

} // namespace MoneyFlows

// Audit and un-audit read the same stored header and differ just in direction, so one takes back
// what the other posted; with no legs in the definition nothing moves.
void AccountPosting::onAudit(const BillData &stored) { MoneyFlows::postLegs(connection(), def().accountLegs, stored.header, +1); }
void AccountPosting::onUnaudit(const BillData &stored) { MoneyFlows::postLegs(connection(), def().accountLegs, stored.header, -1); }
