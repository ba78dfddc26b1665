/*
 * Sets up the orders list window with the definition from sxchdBill.
 */
#include "sales/TfrmSXCHD.h"

#include "sales/SalesBills.h"

TfrmSXCHD::TfrmSXCHD(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSXCHD"));
    setBill(sxchdBill());
}
