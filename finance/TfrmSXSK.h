#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// Sales receipts: settle the customer's deliveries, returns and opening receivables.
class TfrmSXSK : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSXSK(QWidget *parent = nullptr);
};
