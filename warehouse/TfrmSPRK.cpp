/*
 * Sets up the shared bill list window for other stock-in bills.
 */
#include "warehouse/TfrmSPRK.h"
#include "warehouse/StockBills.h"

TfrmSPRK::TfrmSPRK(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSPRK"));
    setBill(StockBills::stockIn());
}
