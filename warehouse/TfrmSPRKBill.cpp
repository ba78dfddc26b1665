/*
 * Opens the stock bill entry form for bill type SPRK.
 */
#include "warehouse/TfrmSPRKBill.h"
#include "core/bill/BillTypes.h"

TfrmSPRKBill::TfrmSPRKBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("SPRK")), parent) {}
