#pragma once
#include "core/bill/TfrmBaseSingleBillInput.h"

class DropDownCombo;

// An advance receipt (kind 1) or payment (kind 2): saved as a draft, audited here or on its page.
class TfrmYsYfMoneyBill : public TfrmBaseSingleBillInput {
    Q_OBJECT
public:
    explicit TfrmYsYfMoneyBill(int kind, QWidget *parent = nullptr);

    const int iBillType;
    DropDownCombo *edtBank = nullptr;
    QLineEdit *edtCustom = nullptr, *edtMoney = nullptr, *edtMan = nullptr, *edtNote = nullptr;

    void CanSave() override;

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
};
