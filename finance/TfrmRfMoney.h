/*
 * Opens the shared advance page with kind 2, for prepayments.
 */
#pragma once
#include "finance/TfrmAdvancePage.h"

// "预付款单据管理".
class TfrmRfMoney : public TfrmAdvancePage {
public:
    explicit TfrmRfMoney(QWidget *parent = nullptr) : TfrmAdvancePage(2, parent) {}
};
