#pragma once
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

// 银行帐户余额查询: every money account with its flow balance, opening balance and balance;
// "重算余额" sets the flow balances again from the audited money bills.
class TfrmViewBankMoney : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmViewBankMoney(QWidget *parent = nullptr);
    QToolButton *ToolButton1 = nullptr;   // 重算余额
    void ToolButton1Click();
    void RefreshRecord(const QString &AWhere) override;
};
