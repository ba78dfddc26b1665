/*
 * Declares the money account page, which replaces the base page's delete step with its own.
 */
#pragma once
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

// "资金帐户管理": the money accounts.
class TfrmZlBank : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlBank(QWidget *parent = nullptr);

protected:
    void DelRecord() override;
};
