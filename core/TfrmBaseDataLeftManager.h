#pragma once
#include "core/FormTypes.h"
#include "core/TfrmBaseDataManager.h"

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
