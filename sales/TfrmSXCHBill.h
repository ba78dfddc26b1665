#pragma once
#include "core/bill/TfrmTradeBillInput.h"

// Sales delivery entry form ("销售出货单"): a delivery may be taken from an audited sales
// order, and a line above the warehouse's stock is asked about when NoOutStock is on.
class TfrmSXCHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmSXCHBill(QWidget *parent = nullptr);
};
