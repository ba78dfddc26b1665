#pragma once
#include "finance/TfrmPartnerAccountPage.h"

// 应付往来账款对账单: purchase receipts, returns and opening payables bill by bill.
class TfrmYfPayCount : public TfrmPartnerAccountPage {
    Q_OBJECT
public:
    explicit TfrmYfPayCount(QWidget *parent = nullptr) : TfrmPartnerAccountPage(View::Statement, Settlement::Side::Purchase, parent) {}
};
