#pragma once
#include "core/forms/TfrmBaseManager.h"

// Bill list pages: toolbar, main grid, audit and un-audit.
class TfrmBaseDataManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataManager(QWidget *parent = nullptr);

protected:
    virtual void AddRecord();
    virtual void EditRecord();
    virtual void DelRecord();
    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();
    virtual void ConfirRecord();   // audit the selected bill
    virtual void CancelRecord();   // un-audit the selected bill
};
