/*
 * Sets up the shared bill list window for stocktaking bills.
 */
#include "warehouse/TfrmKCPD.h"
#include "warehouse/StockBills.h"

TfrmKCPD::TfrmKCPD(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmKCPD"));
    setBill(StockBills::stocktaking());
}
