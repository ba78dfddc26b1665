#include "core/bill/TfrmBaseDataLeftManager.h"

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(QWidget *parent) : TfrmBaseDataManager(parent) {}

void TfrmBaseDataLeftManager::FillComboBoxField() {}
void TfrmBaseDataLeftManager::SearchRecord(const QString &, const QString &, const QString &, const QString &, bool,
                                           TBillState)
{
}
