#pragma once
#include "finance/TfrmSettleBillInput.h"

// The purchase payment form "采购付款单".
class TfrmJHFKBill : public TfrmSettleBillInput {
    Q_OBJECT
public:
    explicit TfrmJHFKBill(QWidget *parent = nullptr);
};
