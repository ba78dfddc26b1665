#pragma once
#include "finance/TfrmFeeBillInput.h"

// 日常支出单 entry form: money paid out of one account for fee items.
class TfrmZCDJBill : public TfrmFeeBillInput {
    Q_OBJECT
public:
    explicit TfrmZCDJBill(QWidget *parent = nullptr);
};
