#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// "退料入库单管理": the material return bills of a period with the lines of the current one.
class TfrmTLRK : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmTLRK(QWidget *parent = nullptr);
    // With an empty list the view says so in its own words.
    void ViewRecord() override;
};
