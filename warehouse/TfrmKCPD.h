#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// 商品库存盘点单管理: stocktaking bills of a period; the audit posts their differences.
class TfrmKCPD : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmKCPD(QWidget *parent = nullptr);
};
