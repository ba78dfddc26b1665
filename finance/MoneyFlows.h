#pragma once
#include "core/bill/BillPosting.h"
#include "finance/Settlement.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QVariantMap>
#include <QString>
#include <vector>

// The flows of money accounts: BankMoney of an account is the signed sum of the audited bills
// that name it in the flow's account column. The recalculation, the detail page and the tests
// are all generated from this one table.
namespace MoneyFlows {

struct Flow {
    QString kindText;       // "日常收入", what the detail page shows
    QString table;          // "SRDJ"
    QString account;        // account id column ("BankID", "BankInID")
    QString nameCopy;       // copies of the account's name and number stored in the bill
    QString codeCopy;
    QString note;           // the bill's note shown in the detail
    QString amount;         // "BillMoney"
    int sign;               // +1: money comes into the account
    QString flagColumn;     // a further Boolean filter ("ISYS" false); empty: none
    bool flagValue = false;
    int billType = 0;       // a further BillType filter (advances); 0: none
};

// The ten flows in the order the detail page lists them.
const std::vector<Flow> &flows();

// The account legs of a bill table's unfiltered flows (deposits, withdrawals, transfers).
std::vector<AccountLeg> legsOf(const QString &table);

// Moves the account of each leg by the header's amount (direction +1 at audit, -1 at
// un-audit), relative to the stored balance and in ascending account order, so that two
// bills on one pair of accounts never deadlock. Throws db::DbError naming a missing account.
void postLegs(db::Connection &c, const std::vector<AccountLeg> &legs, const QVariantMap &header, int direction);

// A bound statement, as the settlement queries return them.
using Statement = Settlement::Statement;

// One statement per flow: a row per account id, BankID and the signed sum BillMoney of its
// audited flows there. Apart, each is planned as the small sum it is; a server plans their
// union in parallel, which takes longer to start than the sums take.
std::vector<Statement> balances();

// The audited movements dated from..to (both included), one row per bill and flow, columns
// 单据编号, 业务日期, 收支类型, 帐户编号, 银行名称, 卡号, 摘要说明, 收支金额; bankId > 0 keeps
// that account's rows only.
Statement detail(const QDate &from, const QDate &to, int bankId = 0);

// Sets BankMoney of every account to the sum of its audited flows (0 when none names it), in
// one transaction with the account rows locked first. Throws db::DbError; nothing changes then.
void recalculate(db::Connection &c);

} // namespace MoneyFlows

// The posting of a money bill: an audit moves the accounts of its bill type's account legs by
// the stored amounts, an un-audit takes them back.
class AccountPosting : public BillPosting {
public:
    using BillPosting::BillPosting;

protected:
    void onAudit(const BillData &stored) override;
    void onUnaudit(const BillData &stored) override;
};
