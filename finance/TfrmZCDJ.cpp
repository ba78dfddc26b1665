/*
 * Ties the general bill list page to the expense bill definition.
 */
#include "finance/TfrmZCDJ.h"
#include "finance/FeeBills.h"

TfrmZCDJ::TfrmZCDJ(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZCDJ"));
    setBill(FeeBills::expense());
}
