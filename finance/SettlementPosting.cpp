#include "finance/SettlementPosting.h"
#include "core/text/Common.h"

#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <algorithm>

using namespace Settlement;

namespace {
struct Named {
    const Kind *kind;
    QString code;
    db::Money amount;
};

// The lines' bills in the order every posting takes them: table, then code; so two postings
// naming the same bills lock them in one order.
std::vector<Named> namedBills(Side s, const std::vector<QVariantMap> &lines)
{
    std::vector<Named> out;
    for (const QVariantMap &l : lines) {
        const Kind *k = kindOfText(s, FieldOf(l, QStringLiteral("BillType")).toString());
        if (k)
            out.push_back({k, FieldOf(l, QStringLiteral("BusBillCode")).toString().trimmed(),
                           db::Money::fromVariant(FieldOf(l, QStringLiteral("ThisGet")))});
    }
    std::stable_sort(out.begin(), out.end(), [](const Named &a, const Named &b) {
        return a.kind->table != b.kind->table ? a.kind->table < b.kind->table : a.code < b.code;
    });
    return out;
}
} // namespace

SettlementPosting::SettlementPosting(const BillDef &def, db::Connection &c, Side side)
    : BillPosting(def, c), m_side(side)
{
}

void SettlementPosting::prepareSave(BillData &data)
{
    const SideDef &sd = Settlement::side(m_side);
    db::Money total;
    for (QVariantMap &l : data.lines) {
        const QString sh = FieldOf(l, QStringLiteral("SH")).toString();
        const QVariant v = FieldOf(l, QStringLiteral("ThisGet"));
        db::Money m;
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            if (!db::Money::parse(v.toString().trimmed(), &m))
                throw BillRefused(QStringLiteral("第%1行的“%2”“%3”不是有效的金额。")
                                      .arg(sh, m_side == Side::Sales ? QStringLiteral("本次收款") : QStringLiteral("本次付款"),
                                           v.toString().trimmed()));
        } else {
            m = db::Money::fromVariant(v);
        }
        l.insert(QStringLiteral("ThisGet"), m.toVariant());
        total += m;
    }
    // The total is what the lines add up to, to the last place.
    data.header.insert(QStringLiteral("GetedMoney"), total.toVariant());
    if (!data.header.contains(sd.advanceFlag))
        data.header.insert(sd.advanceFlag, false);
}

void SettlementPosting::insideSave(const BillData &data)
{
    // Each named bill's row is read locked: a bill un-audited meanwhile is not settled, and
    // its un-audit, once this save commits, sees the line.
    for (const Named &n : namedBills(m_side, data.lines)) {
        db::Query q(connection(), QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c%2%3")
                                      .arg(n.kind->table,
                                           n.kind->opening() ? QStringLiteral(" AND BillType = %1").arg(n.kind->openingType)
                                                             : QString(),
                                           Dialect::forUpdate(connection())));
        q.bind(QStringLiteral(":c"), n.code).exec();
        if (!q.next() || !q.toBool(QStringLiteral("IsSH")))
            throw BillRefused(QStringLiteral("%1%2不存在或未审核，不能结算。").arg(n.kind->typeText, n.code));
    }
}

void SettlementPosting::settleLine(const Kind &kind, const QString &billCode, db::Money delta)
{
    // Gathered by kind, in the order the lines come (table, then code); a bill named by two
    // lines moves once by both.
    std::vector<Settled> &bills = m_settled[&kind];
    if (!bills.empty() && bills.back().code == billCode)
        bills.back().delta += delta;
    else
        bills.push_back({billCode, delta});
}

void SettlementPosting::post(const BillData &stored, int direction)
{
    const SideDef &sd = Settlement::side(m_side);
    db::Money total;
    for (const QVariantMap &l : stored.lines)
        total += db::Money::fromVariant(FieldOf(l, QStringLiteral("ThisGet")));
    m_settled.clear();
    for (const Named &n : namedBills(m_side, stored.lines))
        settleLine(*n.kind, n.code, direction * n.kind->sign > 0 ? n.amount : -n.amount);
    for (const Kind &k : kinds()) {
        const auto it = m_settled.find(&k);
        if (it != m_settled.end())
            postSettled(connection(), k, it->second);
    }
    m_settled.clear();
    // The partner or the account last.
    if (db::variantToBool(FieldOf(stored.header, sd.advanceFlag)))
        postAdvance(connection(), m_side, FieldOf(stored.header, QStringLiteral("UnitCode")).toString(),
                    direction > 0 ? -total : total);
    else
        postAccount(connection(), FieldOf(stored.header, QStringLiteral("BankID")).toInt(),
                    direction * sd.accountSign > 0 ? total : -total);
}

void SettlementPosting::onAudit(const BillData &stored) { post(stored, +1); }
void SettlementPosting::onUnaudit(const BillData &stored) { post(stored, -1); }
