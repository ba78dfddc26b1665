#pragma once
#include "core/bill/TfrmStockBillInput.h"

// 其它入库单 entry form: goods entering one warehouse for a reason from the in/out type list.
class TfrmSPRKBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmSPRKBill(QWidget *parent = nullptr);
};
