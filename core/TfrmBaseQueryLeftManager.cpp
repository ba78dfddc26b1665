/*
 * Constructs the report page by passing its parent to TfrmBaseQueryManager.
 */
#include "core/TfrmBaseQueryLeftManager.h"

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(QWidget *parent) : TfrmBaseQueryManager(parent) {}

