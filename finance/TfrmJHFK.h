#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// Purchase payments: settle the supplier's receipts, returns and opening payables.
class TfrmJHFK : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmJHFK(QWidget *parent = nullptr);
};
