#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 采购退货单管理: purchase returns, audited and un-audited here, invoice numbers stored.
class TfrmCKTH : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmCKTH(QWidget *parent = nullptr);
};
