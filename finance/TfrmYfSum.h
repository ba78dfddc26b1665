#pragma once
#include "finance/TfrmPartnerAccountPage.h"

// 应付供应商账款总帐: what suppliers billed, were paid and are still owed, per supplier.
class TfrmYfSum : public TfrmPartnerAccountPage {
    Q_OBJECT
public:
    explicit TfrmYfSum(QWidget *parent = nullptr) : TfrmPartnerAccountPage(View::Ledger, Settlement::Side::Purchase, parent) {}
};
