/*
 * Opens the shared manager page on the return definition of PurchaseBills.
 */
#include "purchasing/TfrmCKTH.h"
#include "purchasing/PurchaseBills.h"

TfrmCKTH::TfrmCKTH(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmCKTH"));
    setBill(PurchaseBills::returns());
}
