#pragma once
#include "core/bill/TfrmTradeBillInput.h"

// 采购订货单 entry form: goods ordered from a supplier with a delivery date; the received quantities show, receipts fill them.
class TfrmCKJHDBill : public TfrmTradeBillInput {
    Q_OBJECT
public:
    explicit TfrmCKJHDBill(QWidget *parent = nullptr);
};
