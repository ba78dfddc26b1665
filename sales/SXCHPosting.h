#pragma once
#include "core/bill/BillPosting.h"

// Sales deliveries: stock leaves the bill's warehouse (quantity only, the cost stays), the
// sales order the bill names records what was delivered, and each save records the last
// sale prices once the bill is stored.
class SXCHPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void claimInsideSave(BillData &data) override;
    void afterSave(const BillData &data) override;
    void prepareSave(BillData &data) override;
    void onAudit(const BillData &stored) override;
    void onUnaudit(const BillData &stored) override;
};

// Sales returns: stock comes back into the bill's warehouse, quantity only.
class SXTHPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void prepareSave(BillData &data) override;
};

// Sales orders post nothing: the audit only sets the flag, and the un-audit is refused
// while anything has been delivered against the order.
class SXCHDPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void prepareSave(BillData &data) override;
    void keepStored(const QString &code, std::vector<QVariantMap> &lines) override;
    QString stateGuard(bool toAudited) const override;
    QString guardRefusal(bool toAudited) const override;
};

// The header columns every sales bill starts with (GetedMoney 0, IsOver false, IsFp).
void prepareSalesHeader(BillData &data);
