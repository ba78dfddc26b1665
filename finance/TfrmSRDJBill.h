#pragma once
#include "finance/TfrmFeeBillInput.h"

// 日常收入单 entry form: money received into one account for fee items.
class TfrmSRDJBill : public TfrmFeeBillInput {
    Q_OBJECT
public:
    explicit TfrmSRDJBill(QWidget *parent = nullptr);
};
