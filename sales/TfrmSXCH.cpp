/*
 * Sets up the deliveries list window with the definition from sxchBill.
 */
#include "sales/TfrmSXCH.h"

#include "sales/SalesBills.h"

TfrmSXCH::TfrmSXCH(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSXCH"));
    setBill(sxchBill());
}
