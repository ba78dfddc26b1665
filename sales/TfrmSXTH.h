#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// Sales returns: audit puts the goods back into the warehouse.
class TfrmSXTH : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSXTH(QWidget *parent = nullptr);
};
