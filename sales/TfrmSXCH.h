#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// Sales deliveries: audit lowers the warehouse's stock and fulfils the order it names.
class TfrmSXCH : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSXCH(QWidget *parent = nullptr);
};
