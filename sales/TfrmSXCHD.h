#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// Sales orders: audit only marks them; un-audit refused once anything is delivered.
class TfrmSXCHD : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSXCHD(QWidget *parent = nullptr);
};
