/*
 * Binds the inherited list page to the bill materialIssueBill() returns.
 */
#include "production/TfrmLRCH.h"
#include "production/ProductionBills.h"

TfrmLRCH::TfrmLRCH(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmLRCH"));
    setBill(materialIssueBill());
}
