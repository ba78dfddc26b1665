#pragma once
#include "finance/TfrmPartnerAccountPage.h"

// 应收往来账款对账单: deliveries, sales returns and opening receivables bill by bill.
class TfrmYsGetCount : public TfrmPartnerAccountPage {
    Q_OBJECT
public:
    explicit TfrmYsGetCount(QWidget *parent = nullptr) : TfrmPartnerAccountPage(View::Statement, Settlement::Side::Sales, parent) {}
};
