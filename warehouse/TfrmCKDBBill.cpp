/*
 * Opens the stock bill entry form for type CKDB and gives its two warehouse boxes their names, the
 * receiving one first.
 */
#include "warehouse/TfrmCKDBBill.h"
#include "core/bill/BillTypes.h"

TfrmCKDBBill::TfrmCKDBBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("CKDB")), parent)
{
    cbbInCK = warehouseBoxes[0];
    cbbOutCK = warehouseBoxes[1];
}
