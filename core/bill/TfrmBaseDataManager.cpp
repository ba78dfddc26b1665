#include "core/bill/TfrmBaseDataManager.h"

TfrmBaseDataManager::TfrmBaseDataManager(QWidget *parent) : TfrmBaseManager(parent) {}

void TfrmBaseDataManager::AddRecord() {}
void TfrmBaseDataManager::EditRecord() {}
void TfrmBaseDataManager::DelRecord() {}
void TfrmBaseDataManager::ViewRecord() {}
void TfrmBaseDataManager::RefreshRecord() {}
void TfrmBaseDataManager::PrintRecord() {}
void TfrmBaseDataManager::ConfirRecord() {}
void TfrmBaseDataManager::CancelRecord() {}
