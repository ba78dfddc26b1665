#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// "领料出库单管理": the material issue bills of a period with the lines of the current one.
class TfrmLRCH : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmLRCH(QWidget *parent = nullptr);
};
