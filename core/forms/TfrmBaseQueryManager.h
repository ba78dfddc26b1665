#pragma once
#include "core/forms/TfrmBaseManager.h"

// Report and query pages.
class TfrmBaseQueryManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryManager(QWidget *parent = nullptr);

protected:
    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();
};
