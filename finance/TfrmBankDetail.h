#pragma once
#include "finance/AccountCombo.h"
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

class QDateEdit;
class QPushButton;

// 银行帐户收支明细: every audited movement of the money accounts in a period, signed, for
// one account or all.
class TfrmBankDetail : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmBankDetail(QWidget *parent = nullptr);
    QDateEdit *dDate1 = nullptr, *dDate2 = nullptr;
    AccountCombo *cbbBank = nullptr;
    QPushButton *btnSearch = nullptr;
    void btnSearchClick();
    // A condition " WHERE 帐户编号=<id>" keeps one account; anything else lists them all.
    void RefreshRecord(const QString &AWhere) override;

private:
    void load(int bankId);
};
