#pragma once
#include "finance/MoneyFlows.h"

// Daily income "SR." (SRDJ) and expense "ZC." (ZCDJ) bills: fee lines, one money account.
namespace FeeBills {

BillDef income();
BillDef expense();

} // namespace FeeBills

// Income and expense: the total is the sum of the stored lines; audit moves the account by
// it (in for income, out for expense), un-audit takes it back.
class FeeBillPosting : public AccountPosting {
public:
    FeeBillPosting(const BillDef &def, db::Connection &c);

    // +1 for income, -1 for expense, from the account flows.
    int sign() const { return m_sign; }

protected:
    void prepareSave(BillData &data) override;

private:
    int m_sign = 1;
};
