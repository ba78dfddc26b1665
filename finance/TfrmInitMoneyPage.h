#pragma once
#include "core/bill/TfrmBaseSingleBillManager.h"

// The opening receivables (kind 1) or payables (kind 2): every balance of the kind; one
// named by a receipt or payment line can be neither changed nor deleted.
class TfrmInitMoneyPage : public TfrmBaseSingleBillManager {
    Q_OBJECT
public:
    TfrmInitMoneyPage(int kind, QWidget *parent = nullptr);

    void EditRecord() override;
    void DelRecord() override;

protected:
    // Whether a receipt or payment line names the current balance; a failure to read counts.
    bool CheckSettleLine();

private:
    int m_kind;
};

