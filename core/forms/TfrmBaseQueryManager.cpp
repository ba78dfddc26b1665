#include "core/forms/TfrmBaseQueryManager.h"

TfrmBaseQueryManager::TfrmBaseQueryManager(QWidget *parent) : TfrmBaseManager(parent) {}

void TfrmBaseQueryManager::ViewRecord() {}
void TfrmBaseQueryManager::RefreshRecord() {}
void TfrmBaseQueryManager::PrintRecord() {}
