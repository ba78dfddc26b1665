#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 日常支出管理: daily expense bills of a period, audited and un-audited here.
class TfrmZCDJ : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmZCDJ(QWidget *parent = nullptr);
};
