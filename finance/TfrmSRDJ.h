#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 日常收入管理: daily income bills of a period, audited and un-audited here.
class TfrmSRDJ : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSRDJ(QWidget *parent = nullptr);
};
