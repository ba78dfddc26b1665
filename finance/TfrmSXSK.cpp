/*
 * Sets up the sales receipt list from the receipts bill definition.
 */
#include "finance/TfrmSXSK.h"

#include "finance/SettlementBills.h"

TfrmSXSK::TfrmSXSK(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSXSK"));
    setBill(SettlementBills::receipts());
}
