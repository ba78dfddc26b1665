/*
 * Opens the shared manager page on the order definition of PurchaseBills.
 */
#include "purchasing/TfrmCKJHD.h"
#include "purchasing/PurchaseBills.h"

TfrmCKJHD::TfrmCKJHD(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmCKJHD"));
    setBill(PurchaseBills::order());
}
