#pragma once
#include "core/forms/FormTypes.h"
#include "core/bill/TfrmBaseDataManager.h"

// Bill list pages with the date and audit-state search panel.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataLeftManager(QWidget *parent = nullptr);

protected:
    virtual void FillComboBoxField();
    virtual void SearchRecord(const QString &ABeginDate, const QString &AEndDate, const QString &AFieldName,
                              const QString &AFieldValue, bool ALike, TBillState ABs);

    TSearchObj FSearchObj;
};
