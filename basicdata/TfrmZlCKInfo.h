#pragma once
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

// "存货仓库管理": the warehouses; one that a bill or a stock row names cannot be deleted.
class TfrmZlCKInfo : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlCKInfo(QWidget *parent = nullptr);

protected:
    // A row without a name is no warehouse to show.
    void ViewRecord() override;
};
