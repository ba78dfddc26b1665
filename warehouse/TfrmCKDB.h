#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 仓库调拨单据管理: transfers between warehouses of a period, audited and un-audited here.
class TfrmCKDB : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmCKDB(QWidget *parent = nullptr);
};
