#pragma once
#include "core/forms/TfrmBaseInfoClass.h"

// "商品资料分类管理": the category tree of goods.
class TfrmZlSpInfoClass : public TfrmBaseInfoClass {
    Q_OBJECT
public:
    explicit TfrmZlSpInfoClass(QWidget *parent = nullptr);
};
