/*
 * Sets up the purchase payment list from the payments bill definition.
 */
#include "finance/TfrmJHFK.h"

#include "finance/SettlementBills.h"

TfrmJHFK::TfrmJHFK(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmJHFK"));
    setBill(SettlementBills::payments());
}
