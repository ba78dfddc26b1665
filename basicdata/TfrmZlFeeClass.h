#pragma once
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

// "费用项目(名称)管理": the fee items of income and expense bills.
class TfrmZlFeeClass : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlFeeClass(QWidget *parent = nullptr);

protected:
    void ViewRecord() override;
    void DelRecord() override;
};
