#pragma once
#include "core/bill/TfrmTradeBillInput.h"

// Sales return entry form ("销售退货单"): goods come back into a warehouse; the order box
// is a free reference text.
class TfrmSXTHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmSXTHBill(QWidget *parent = nullptr);
};
