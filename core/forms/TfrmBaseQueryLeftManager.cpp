#include "core/forms/TfrmBaseQueryLeftManager.h"

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(QWidget *parent) : TfrmBaseQueryManager(parent) {}

