/*
 * Constructs the page by passing its parent to TfrmBaseQueryManager.
 */
#include "core/TfrmBaseQueryNotLeftManager.h"

TfrmBaseQueryNotLeftManager::TfrmBaseQueryNotLeftManager(QWidget *parent) : TfrmBaseQueryManager(parent) {}

