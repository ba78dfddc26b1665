#pragma once
#include "core/bill/TfrmBaseSingleBillManager.h"

// The advance receipts (kind 1) or payments (kind 2): every bill of the kind, audited and
// un-audited here.
class TfrmAdvancePage : public TfrmBaseSingleBillManager {
    Q_OBJECT
public:
    TfrmAdvancePage(int kind, QWidget *parent = nullptr);
};

