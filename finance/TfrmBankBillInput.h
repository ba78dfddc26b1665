#pragma once
#include "core/bill/TfrmBaseSingleBillInput.h"
#include "finance/BankBills.h"

class DropDownCombo;

// A deposit, withdrawal or transfer: saved as a draft, audited here or on its page.
// Deposits and withdrawals have one account box (edtBank), a transfer two (edtInBank, edtOutBank).
class TfrmBankBillInput : public TfrmBaseSingleBillInput {
    Q_OBJECT
public:
    explicit TfrmBankBillInput(BankBills::Kind kind, QWidget *parent = nullptr);

    const BankBills::Words &words;
    DropDownCombo *edtBank = nullptr, *edtInBank = nullptr, *edtOutBank = nullptr;
    QLineEdit *edtMan = nullptr, *edtMoney = nullptr, *edtNote = nullptr;

    void CanSave() override;

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;

private:
    bool transfer() const { return words.kind == BankBills::Kind::Transfer; }
};

class TfrmInBankBill : public TfrmBankBillInput {
    Q_OBJECT
public:
    explicit TfrmInBankBill(QWidget *parent = nullptr) : TfrmBankBillInput(BankBills::Kind::Deposit, parent) {}
};

class TfrmOutBankBill : public TfrmBankBillInput {
    Q_OBJECT
public:
    explicit TfrmOutBankBill(QWidget *parent = nullptr) : TfrmBankBillInput(BankBills::Kind::Withdrawal, parent) {}
};

class TfrmTrunBankBill : public TfrmBankBillInput {
    Q_OBJECT
public:
    explicit TfrmTrunBankBill(QWidget *parent = nullptr) : TfrmBankBillInput(BankBills::Kind::Transfer, parent) {}
};
