/*
 * Adds only a constructor, which passes the parent on to TfrmBaseQueryManager.
 */
#include "core/forms/TfrmBaseQueryNotLeftManager.h"

TfrmBaseQueryNotLeftManager::TfrmBaseQueryNotLeftManager(QWidget *parent) : TfrmBaseQueryManager(parent) {}

