#pragma once
#include "core/TfrmBaseQueryManager.h"

// Report pages with a date range panel.
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryLeftManager(QWidget *parent = nullptr);
};
