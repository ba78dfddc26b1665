/*
 * Names the assembly bill manager window and gives the base its bill definition.
 */
#include "production/TfrmSPZZ.h"
#include "production/ProductionBills.h"

TfrmSPZZ::TfrmSPZZ(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSPZZ"));
    setWindowTitle(QStringLiteral("商品组装单据管理"));
    setBill(assemblyBill());
}
