#pragma once
#include "core/bill/BillPosting.h"

// Purchase receipts: audit raises stock at moving-average cost (the adding rule of the stock
// step) and fulfils the purchase order named in DBillCode; un-audit, refused while a purchase
// payment line names the bill, takes both back. Each save records the last purchase prices
// once the bill is stored.
class PurchaseReceiptPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void claimInsideSave(BillData &data) override;
    void prepareSave(BillData &data) override;
    void afterSave(const BillData &data) override;
    void onAudit(const BillData &stored) override;
    void onUnaudit(const BillData &stored) override;
};

// What a new receipt or return starts with (nothing paid) and what a save never overwrites.
void prepareTradeSave(BillData &data);
