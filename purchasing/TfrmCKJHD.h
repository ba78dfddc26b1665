#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 采购订货单据管理: purchase orders; audit only marks them, receipts fulfil them.
class TfrmCKJHD : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmCKJHD(QWidget *parent = nullptr);
};
