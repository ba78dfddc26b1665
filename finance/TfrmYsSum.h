#pragma once
#include "finance/TfrmPartnerAccountPage.h"

// 应收客户账款总帐: what customers were billed, settled and still owe, per customer.
class TfrmYsSum : public TfrmPartnerAccountPage {
    Q_OBJECT
public:
    explicit TfrmYsSum(QWidget *parent = nullptr) : TfrmPartnerAccountPage(View::Ledger, Settlement::Side::Sales, parent) {}
};
