#pragma once
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"

// "客户供应商资料管理": customers and suppliers by category; a partner no bill names is
// deleted with its last prices and customer prices.
class TfrmZlCustom : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlCustom(QWidget *parent = nullptr);
};
