#pragma once
#include "production/TfrmMaterialBill.h"

// "退料单": goods given back out of the returning warehouse cbboutck into the receiving one
// cbbCK.
class TfrmTLRKBill : public TfrmMaterialBill {
    Q_OBJECT
public:
    explicit TfrmTLRKBill(QWidget *parent = nullptr);
    DropDownCombo *const cbboutck;
};
