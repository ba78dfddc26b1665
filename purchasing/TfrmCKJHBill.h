#pragma once
#include "core/bill/TfrmTradeBillInput.h"

// 采购入库单 entry form: goods received from a supplier, an order picked up, last prices recorded.
class TfrmCKJHBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmCKJHBill(QWidget *parent = nullptr);
};
