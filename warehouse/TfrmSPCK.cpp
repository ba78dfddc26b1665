/*
 * Sets up the shared bill list window for other stock-out bills.
 */
#include "warehouse/TfrmSPCK.h"
#include "warehouse/StockBills.h"

TfrmSPCK::TfrmSPCK(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSPCK"));
    setBill(StockBills::stockOut());
}
