#pragma once
#include "core/bill/TfrmBaseSingleBillInput.h"

// An opening receivable (kind 1) or payable (kind 2): stored audited when saved; a new one
// after another for the same kind without closing.
class TfrmEditInitMoney : public TfrmBaseSingleBillInput {
    Q_OBJECT
public:
    explicit TfrmEditInitMoney(int kind, QWidget *parent = nullptr);

    const int iBillType;
    QLineEdit *edtUnit = nullptr, *edtMan = nullptr, *edtMoney = nullptr, *edtNote = nullptr;

    void CanSave() override;

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
};
