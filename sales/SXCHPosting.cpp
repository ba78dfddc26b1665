/*
 * Prepares sales bills and sales orders for saving and carries their effect to the orders they
 * deliver. All three posting classes pass the header through prepareSalesHeader; SXCHDPosting then
 * adds the order's own amounts and delivery fields. Auditing a SXCHPosting bill posts its stored
 * lines to the order and unauditing takes them back. Delivered quantities survive an edit of the
 * order because keepStored reads them back from the table.
 */
#include "sales/SXCHPosting.h"
#include "core/text/Common.h"

#include "core/bill/OrderFulfilment.h"
#include "core/data/Tdm.h"
#include "platform/db/Query.h"

#include <QHash>

namespace {
db::Money money(const QVariantMap &row, const QString &name) { return db::Money::fromVariant(FieldOf(row, name)); }
} // namespace

void prepareSalesHeader(BillData &data)
{
    QVariantMap &h = data.header;
    if (data.isNew()) {
        h.insert(QStringLiteral("GetedMoney"), db::Money().toVariant());
        h.insert(QStringLiteral("IsOver"), false);
        h.insert(QStringLiteral("IsPrint"), false);
    } else {
        // Settled amounts belong to the receipts once the bill exists.
        h.remove(QStringLiteral("GetedMoney"));
    }
    // IsFp is derived from the trimmed number, so the two cannot disagree: " 0012 " is stored as
    // "0012" with IsFp true, and blanks become an empty number with false. A header without FpCode
    // keeps its IsFp untouched.
    if (h.contains(QStringLiteral("FpCode"))) {
        const QString fp = FieldOf(h, QStringLiteral("FpCode")).toString().trimmed();
        h.insert(QStringLiteral("FpCode"), fp);
        h.insert(QStringLiteral("IsFp"), !fp.isEmpty());
    }
}

void SXCHPosting::afterSave(const BillData &data)
{
    if (!Tdm::SaveLastPrices(connection(), Tdm::LastPriceKind::Sale, data.header, data.lines))
        throw db::DbError(QStringLiteral("last prices"));   // rolled back and ignored by the save
}

void SXCHPosting::prepareSave(BillData &data) { prepareSalesHeader(data); }

void SXCHPosting::onAudit(const BillData &stored)
{
    OrderFulfilment::post(connection(), QStringLiteral("SXCHD"), FieldOf(stored.header, QStringLiteral("DBillCode")).toString(),
                          stored.lines, +1);
}

// Must mirror onAudit: same order code and same lines with the opposite sign, so that the two
// cancel out.
void SXCHPosting::onUnaudit(const BillData &stored)
{
    OrderFulfilment::post(connection(), QStringLiteral("SXCHD"), FieldOf(stored.header, QStringLiteral("DBillCode")).toString(),
                          stored.lines, -1);
}

void SXTHPosting::prepareSave(BillData &data) { prepareSalesHeader(data); }

void SXCHDPosting::prepareSave(BillData &data)
{
    prepareSalesHeader(data);
    QVariantMap &h = data.header;
    // On an order GetedMoney is its net amount; nothing is ever settled against it.
    h.insert(QStringLiteral("GetedMoney"),
             (money(h, QStringLiteral("BillMoney")) - money(h, QStringLiteral("NotGetMoney"))).toVariant());
    // A new order starts as undelivered with quantity zero. An edited one carries neither field,
    // so the values held by the form are not handed to the save.
    if (data.isNew()) {
        h.insert(QStringLiteral("DHState"), QStringLiteral("未到货"));
        h.insert(QStringLiteral("BillDHQty"), db::Money().toVariant());
    } else {
        h.remove(QStringLiteral("DHState"));
        h.remove(QStringLiteral("BillDHQty"));
    }
    // The zero is a starting value. On an edit keepStored has to run after this loop, or the
    // delivered quantities it fills in would be wiped.
    for (QVariantMap &line : data.lines) {
        line.remove(QStringLiteral("ID"));
        line.insert(QStringLiteral("SpDHQty"), db::Money().toVariant());
    }
}

void SXCHDPosting::keepStored(const QString &code, std::vector<QVariantMap> &lines)
{
    // The save writes the lines anew: each keeps what was delivered on it.
    QHash<int, QVariant> delivered;
    // Has to run while the old lines are still in the table. Lines are matched by SH, so a line
    // must keep its number to keep its delivered quantity.
    db::Query q(connection(), QStringLiteral("SELECT SH, SpDHQty FROM SXCHD_2 WHERE BillCode = :c"));
    q.bind(QStringLiteral(":c"), code).exec();
    while (q.next())
        delivered.insert(q.value(0).toInt(), q.value(1));
    for (QVariantMap &line : lines)
        line.insert(QStringLiteral("SpDHQty"),
                    db::Money::fromVariant(delivered.value(FieldOf(line, QStringLiteral("SH")).toInt())).toVariant());
}

// Gives the extra condition for the state change; empty means none, as for auditing. Unauditing
// needs a delivered quantity of zero or less, and a null counts as zero.
QString SXCHDPosting::stateGuard(bool toAudited) const
{
    // Refused and written in one statement: a delivery audited meanwhile is seen.
    return toAudited ? QString() : QStringLiteral("COALESCE(BillDHQty, 0) <= 0");
}

// The message that goes with stateGuard's condition; both are empty for auditing and must change
// together.
QString SXCHDPosting::guardRefusal(bool toAudited) const
{
    return toAudited ? QString() : QStringLiteral("该订货单据已经入库生效，不能去审。");
}

void SXCHPosting::claimInsideSave(BillData &data)
{
    OrderFulfilment::claimDiscount(connection(), QStringLiteral("SXCHD"), def().table, data.header);
}
