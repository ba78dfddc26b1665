#pragma once
#include "finance/MoneyFlows.h"

// Deposits "IB." (InBank), withdrawals "OB." (OutBank) and transfers "TB." (TrunBank):
// single-row bills on money accounts, drafts until audited.
namespace BankBills {

enum class Kind { Deposit, Withdrawal, Transfer };

// What the three kinds differ in beyond their BillDef: columns and the words of their texts.
struct Words {
    Kind kind;
    QString table, manColumn, moneyColumn, noteColumn;
    QString amountWord;      // "存入", "取款", "转账": "请输入本次存入金额。"
    QString accountWord;     // "存入", "取款"; a transfer: "转入" (its paying side "转出")
    QString listWord;        // "存款", "取款", "转款": "当前没有银行存款记录。"
    QString pageObject;      // "frmInBank"
    QString accountCaption;  // the dialog's account box ("存入帐号")
    QString amountCaption;   // "存入金额"
    QString accountEmpty() const { return accountWord + QStringLiteral("帐户不能为空。"); }
    QString amountEmpty() const { return amountWord + QStringLiteral("金额不能为空。"); }
    QString amountInvalid() const { return QStringLiteral("请输入本次") + amountWord + QStringLiteral("金额。"); }
};

const Words &words(Kind k);
BillDef bill(Kind k);
inline BillDef deposit() { return bill(Kind::Deposit); }
inline BillDef withdrawal() { return bill(Kind::Withdrawal); }
inline BillDef transfer() { return bill(Kind::Transfer); }

inline const QString outAccountEmpty = QStringLiteral("转出帐户不能为空。");
inline const QString sameAccounts = QStringLiteral("转入转出帐户不能相同。");
inline const QString handlerEmpty = QStringLiteral("经办人不能为空。");

} // namespace BankBills

// Audit and un-audit move the accounts of the legs. A save is refused without its accounts,
// handler or a non-zero amount, and a transfer within one account.
class BankBillPosting : public AccountPosting {
public:
    using AccountPosting::AccountPosting;

protected:
    void prepareSave(BillData &data) override;
};
