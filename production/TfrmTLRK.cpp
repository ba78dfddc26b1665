/*
 * Manages the bills that materialReturnBill() describes, and answers a view request without a
 * current row with a warning instead of a form.
 */
#include "production/TfrmTLRK.h"
#include "core/forms/MsgBox.h"
#include "production/ProductionBills.h"

TfrmTLRK::TfrmTLRK(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmTLRK"));
    setBill(materialReturnBill());
}

void TfrmTLRK::ViewRecord()
{
    if (!hasCurrentRow())
        return void(ShowWarning(QStringLiteral("当前没有退料单记录。"), QStringLiteral("系统警告")));
    TfrmBaseDataLeftManager::ViewRecord();
}
