/*
 * Sets up the shared bill list window for warehouse transfers.
 */
#include "warehouse/TfrmCKDB.h"
#include "warehouse/StockBills.h"

TfrmCKDB::TfrmCKDB(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmCKDB"));
    setBill(StockBills::transfer());
}
