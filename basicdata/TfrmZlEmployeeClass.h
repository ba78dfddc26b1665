#pragma once
#include "core/forms/TfrmBaseInfoClass.h"

// "部门分类管理": the category tree of departments.
class TfrmZlEmployeeClass : public TfrmBaseInfoClass {
    Q_OBJECT
public:
    explicit TfrmZlEmployeeClass(QWidget *parent = nullptr);
};
