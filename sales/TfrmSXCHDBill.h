#pragma once
#include "core/bill/TfrmTradeBillInput.h"

// Sales order entry form ("销售订货单"): a delivery date and the quantity delivered so far
// on each line ("到货数量"); an order posts nothing.
class TfrmSXCHDBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmSXCHDBill(QWidget *parent = nullptr);
};
