#pragma once
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"

// "公司职员信息管理": employees by department; bills name their handler, so the delete
// checks look for the name.
class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlEmployee(QWidget *parent = nullptr);
};
