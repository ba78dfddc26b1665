/*
 * Fixes the kind passed to TfrmAdvancePage at 1.
 */
#pragma once
#include "finance/TfrmAdvancePage.h"

// "预收款单据管理".
class TfrmYsYfMoney : public TfrmAdvancePage {
public:
    explicit TfrmYsYfMoney(QWidget *parent = nullptr) : TfrmAdvancePage(1, parent) {}
};
