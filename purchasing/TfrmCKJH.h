#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 采购入库单管理: purchase receipts of a period, audited and un-audited here, invoice numbers stored.
class TfrmCKJH : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmCKJH(QWidget *parent = nullptr);
};
