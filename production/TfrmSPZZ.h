#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// "商品组装单据管理": the assembly bills of a period with the parts of the current one.
class TfrmSPZZ : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSPZZ(QWidget *parent = nullptr);
};
