#pragma once
#include "production/TfrmProductBill.h"

// "商品拆卸单": a product taken apart into parts, each part into a warehouse of its own.
class TfrmSPCXBill : public TfrmProductBill {
    Q_OBJECT
public:
    explicit TfrmSPCXBill(QWidget *parent = nullptr);
};
