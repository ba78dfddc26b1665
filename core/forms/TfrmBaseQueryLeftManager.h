#pragma once
#include "core/forms/TfrmBaseQueryManager.h"

// Report pages with a date range panel.
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryLeftManager(QWidget *parent = nullptr);
};
