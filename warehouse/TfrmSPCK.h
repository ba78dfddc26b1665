#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 其它出库单管理: other stock-out bills of a period, audited and un-audited here.
class TfrmSPCK : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSPCK(QWidget *parent = nullptr);
};
