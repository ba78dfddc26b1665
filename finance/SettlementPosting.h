#pragma once
#include "core/bill/BillPosting.h"
#include "finance/Settlement.h"

#include <map>
#include <vector>

// Sales receipts and purchase payments: each line settles one bill of its side by ThisGet.
// The save stores the exact sum of the lines as the total, refuses a figure that is no number
// (naming its line) and, with the named bills' rows locked, a bill no longer audited. Audit
// posts every line to the bill it names (returns the other way), in the order of table and
// code, then the total to the money account or, when paid from the advance, to the partner's
// advance balance; un-audit posts the exact opposite.
class SettlementPosting : public BillPosting {
public:
    SettlementPosting(const BillDef &def, db::Connection &c, Settlement::Side side);

    Settlement::Side side() const { return m_side; }

protected:
    void prepareSave(BillData &data) override;
    void insideSave(const BillData &data) override;
    void onAudit(const BillData &stored) override;
    void onUnaudit(const BillData &stored) override;
    // One line's posting to the bill it names (written with the other lines of its kind).
    virtual void settleLine(const Settlement::Kind &kind, const QString &billCode, db::Money delta);

private:
    void post(const BillData &stored, int direction);
    Settlement::Side m_side;
    std::map<const Settlement::Kind *, std::vector<Settlement::Settled>> m_settled;
};
