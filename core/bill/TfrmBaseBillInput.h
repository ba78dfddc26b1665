#pragma once
#include "core/forms/FormTypes.h"
#include "core/forms/TfrmBaseInput.h"

class QTableView;

// Bill entry forms: header and lines grid. Enter is routed by the lines grid, not the form.
class TfrmBaseBillInput : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmBaseBillInput(QWidget *parent = nullptr);

    // The opener prepares the form with one of these before exec().
    virtual void InitGrid();
    virtual bool ShBill();
    virtual bool AddToSave();
    virtual bool EditToSave();
    virtual void PrintBill();
    virtual void CanSave();
    virtual bool NewBill();
    virtual void AddRecord();
    virtual void EditRecord(const QString &ABillCode);
    virtual void ViewRecord(const QString &ABillCode);
    virtual void FillSpToGrid(const QString &AstrSpCode, const QString &AstrBillType, QTableView *gdGrid,
                              int iCK);
};
