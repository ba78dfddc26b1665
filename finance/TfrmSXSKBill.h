#pragma once
#include "finance/TfrmSettleBillInput.h"

// The sales receipt form "销售收款单".
class TfrmSXSKBill : public TfrmSettleBillInput {
    Q_OBJECT
public:
    explicit TfrmSXSKBill(QWidget *parent = nullptr);
};
