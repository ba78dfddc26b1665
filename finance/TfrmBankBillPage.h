#pragma once
#include "core/bill/TfrmBaseSingleBillManager.h"
#include "finance/BankBills.h"

// Every deposit, withdrawal or transfer, entered in its dialog, audited and un-audited here.
// Viewing and printing are not offered.
class TfrmBankBillPage : public TfrmBaseSingleBillManager {
    Q_OBJECT
public:
    explicit TfrmBankBillPage(BankBills::Kind kind, QWidget *parent = nullptr);
};

// "银行存款管理".
class TfrmInBank : public TfrmBankBillPage {
public:
    explicit TfrmInBank(QWidget *parent = nullptr) : TfrmBankBillPage(BankBills::Kind::Deposit, parent) {}
};

// "银行取款管理".
class TfrmOutBank : public TfrmBankBillPage {
public:
    explicit TfrmOutBank(QWidget *parent = nullptr) : TfrmBankBillPage(BankBills::Kind::Withdrawal, parent) {}
};

// "银行转账管理".
class TfrmTrunBank : public TfrmBankBillPage {
public:
    explicit TfrmTrunBank(QWidget *parent = nullptr) : TfrmBankBillPage(BankBills::Kind::Transfer, parent) {}
};
