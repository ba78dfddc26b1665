#pragma once
#include "production/TfrmMaterialBill.h"

// "领料单": goods taken out of the issuing warehouse cbbCK into the receiving one cbbInCk.
class TfrmLRCHBill : public TfrmMaterialBill {
    Q_OBJECT
public:
    explicit TfrmLRCHBill(QWidget *parent = nullptr);
    DropDownCombo *const cbbInCk;
};
