#pragma once
#include "core/bill/BillPosting.h"

// Purchase orders: audit only marks the order; receipts change its received quantities.
// Un-audit is refused once something was received against it.
class PurchaseOrderPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void prepareSave(BillData &data) override;
    // An edited order keeps what its lines received, so SpDHQty always adds up to BillDHQty.
    void keepStored(const QString &code, std::vector<QVariantMap> &lines) override;
    void onUnaudit(const BillData &stored) override;
};
