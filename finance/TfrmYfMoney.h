/*
 * Fixes the kind passed to TfrmInitMoneyPage at 2.
 */
#pragma once
#include "finance/TfrmInitMoneyPage.h"

// "应付账款期初管理".
class TfrmYfMoney : public TfrmInitMoneyPage {
public:
    explicit TfrmYfMoney(QWidget *parent = nullptr) : TfrmInitMoneyPage(2, parent) {}
};
