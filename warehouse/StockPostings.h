#pragma once
#include "core/bill/BillPosting.h"

// The postings of the four stock bills. Their stock legs (BillDef) say what the audit moves;
// these classes add what a description cannot say.

// 其它入库单: + into CKid at moving-average cost (price SpPrice, amount SpMoney).
class OtherStockInPosting : public BillPosting {
public:
    using BillPosting::BillPosting;
};

// 其它出库单: - from CKid, quantity only.
class OtherStockOutPosting : public BillPosting {
public:
    using BillPosting::BillPosting;
};

// 库存盘点单: + the stored difference into CKid, quantity only. The save stores the
// difference as counted - book in four-place fixed point, whatever the form computed.
class StocktakingPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void prepareSave(BillData &data) override;
};

// 仓库调拨单: per line InCK at moving-average cost with the line's price and amount, then
// OutCK quantity only. A bill whose two warehouses are one is neither saved nor audited.
class TransferPosting : public BillPosting {
public:
    using BillPosting::BillPosting;
    static QString sameWarehouses();

protected:
    void prepareSave(BillData &data) override;
    QString stateGuard(bool toAudited) const override;
    QString guardRefusal(bool toAudited) const override;
};
