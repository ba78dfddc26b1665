/*
 * Constructs the form by passing its parent to TfrmBaseBaseInfoManager.
 */
#include "core/TfrmBaseBaseInfoNotLeftManager.h"

TfrmBaseBaseInfoNotLeftManager::TfrmBaseBaseInfoNotLeftManager(QWidget *parent) : TfrmBaseBaseInfoManager(parent) {}

