/*
 * Opens the stock bill entry form for bill type SPCK.
 */
#include "warehouse/TfrmSPCKBill.h"
#include "core/bill/BillTypes.h"

TfrmSPCKBill::TfrmSPCKBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("SPCK")), parent) {}
