#pragma once
#include "core/forms/TfrmBaseInfoClass.h"

// "客户,供应商分类管理": the category tree of customers and suppliers.
class TfrmZlCustomClass : public TfrmBaseInfoClass {
    Q_OBJECT
public:
    explicit TfrmZlCustomClass(QWidget *parent = nullptr);
};
