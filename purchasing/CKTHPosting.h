#pragma once
#include "core/bill/BillPosting.h"

// Purchase returns: audit takes stock out by the removing rule, un-audit (refused while a
// purchase payment line names the bill) puts it back by the adding rule. No order is touched.
class PurchaseReturnPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void prepareSave(BillData &data) override;
};
