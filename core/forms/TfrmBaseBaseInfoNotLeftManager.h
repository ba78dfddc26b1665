#pragma once
#include "core/forms/TfrmBaseBaseInfoManager.h"

// Master-data list pages without the left panel.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoNotLeftManager(QWidget *parent = nullptr);
};
