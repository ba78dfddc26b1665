/*
 * Sets up the returns list window with the definition from sxthBill.
 */
#include "sales/TfrmSXTH.h"

#include "sales/SalesBills.h"

TfrmSXTH::TfrmSXTH(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSXTH"));
    setBill(sxthBill());
}
