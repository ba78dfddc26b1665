/*
 * Sets up the receipt manager window by handing PurchaseBills::receipt() to the base.
 */
#include "purchasing/TfrmCKJH.h"
#include "purchasing/PurchaseBills.h"

TfrmCKJH::TfrmCKJH(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmCKJH"));
    setBill(PurchaseBills::receipt());
}
