#pragma once
#include "core/bill/BillPosting.h"

// The single-row money bills of partners: opening receivables (kind 1, "YS.") and payables
// (kind 2, "YF.") in ZlInitMoney, stored audited at once; advance receipts (kind 1, "RS.")
// and payments (kind 2, "RF.") in YSYFMoney, drafts until audited.
namespace MoneyBills {

BillDef opening(int kind);
// The texts single-row money drafts (advances, bank bills) share: edit and delete of an
// audited bill, audit and un-audit.
void draftTexts(BillDef::Texts &t);
BillDef advance(int kind);

} // namespace MoneyBills

// Opening balances: one per partner and kind when added; frozen while a receipt or payment
// line names one. Both checks run inside the write's transaction.
class OpeningBalancePosting : public BillPosting {
public:
    using BillPosting::BillPosting;
    // Whether a receipt (kind 1) or payment (kind 2) line names the balance.
    static bool settled(db::Connection &c, int kind, const QString &code);

protected:
    void prepareSave(BillData &data) override;
    void insideSave(const BillData &data) override;
    void insideRemove(const QString &code) override;
};

// Advances: audit raises the partner's advance balance and moves the account (in for a
// receipt, out for a payment); un-audit takes both back.
class AdvancePosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void onAudit(const BillData &stored) override;
    void onUnaudit(const BillData &stored) override;

private:
    void post(const BillData &stored, int direction);
};
