/*
 * Fixes the kind passed to TfrmInitMoneyPage at 1.
 */
#pragma once
#include "finance/TfrmInitMoneyPage.h"

// "应收账款期初管理".
class TfrmYsMoney : public TfrmInitMoneyPage {
public:
    explicit TfrmYsMoney(QWidget *parent = nullptr) : TfrmInitMoneyPage(1, parent) {}
};
