#pragma once
#include "core/bill/TfrmStockBillInput.h"

// 其它出库单 entry form (titled 货品出库单): goods leaving one warehouse for a reason from the
// in/out type list; NoOutStock asks about lines above the stock.
class TfrmSPCKBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmSPCKBill(QWidget *parent = nullptr);
};
