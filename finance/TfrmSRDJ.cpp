/*
 * Sets up the daily income list from the income bill definition.
 */
#include "finance/TfrmSRDJ.h"
#include "finance/FeeBills.h"

TfrmSRDJ::TfrmSRDJ(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSRDJ"));
    setBill(FeeBills::income());
}
