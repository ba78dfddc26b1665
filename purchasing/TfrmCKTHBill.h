#pragma once
#include "core/bill/TfrmTradeBillInput.h"

// 采购退货单 entry form: goods sent back to a supplier; a free order number, the stock question of NoOutStock.
class TfrmCKTHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmCKTHBill(QWidget *parent = nullptr);
};
