#pragma once
#include "core/bill/TfrmStockBillInput.h"

// 仓库调拨单 entry form: goods moved from the issuing warehouse cbbOutCK to the receiving
// warehouse cbbInCK, whose names the bill copies.
class TfrmCKDBBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmCKDBBill(QWidget *parent = nullptr);
    DropDownCombo *cbbOutCK = nullptr, *cbbInCK = nullptr;
};
