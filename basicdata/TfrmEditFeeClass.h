#pragma once
#include "core/forms/TfrmBaseBaseInfoInput.h"

// Entry dialog of a fee item over the current row of dsQryFeeClass; the code edit holds the
// name, which income and expense lines store.
class TfrmEditFeeClass : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditFeeClass(QWidget *parent = nullptr);

    bool AddToSave() override;
    bool EditToSave() override;
    void CanSave() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;

private:
    void showStoredRow() override { fillFromRow(); }
    void fillFromRow();
};
