#pragma once
#include "core/bill/TfrmStockBillInput.h"

// 其它出库单 entry form: goods leaving one warehouse for a reason from the in/out type list;
// NoOutStock asks about lines above the stock. The names are older than the bill's own: the
// class follows its table SPCK (商品出库, whence the form's title 货品出库单), and the rights
// key mmCKDJ is the menu item's (出库单据), stored in every book's rights rows, so neither can
// follow the name 其它出库单 the lists and texts use.
class TfrmSPCKBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmSPCKBill(QWidget *parent = nullptr);
};
