#pragma once
#include "core/forms/TfrmBaseQueryManager.h"

// Report pages without the left panel.
class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryNotLeftManager(QWidget *parent = nullptr);
};
