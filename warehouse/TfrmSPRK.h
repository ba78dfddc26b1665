#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 其它入库单管理: other stock-in bills of a period, audited and un-audited here.
class TfrmSPRK : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSPRK(QWidget *parent = nullptr);
};
