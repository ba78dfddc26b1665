/*
 * Adds nothing to the shared list page beyond forwarding the parent.
 */
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

TfrmBaseBaseInfoNotLeftManager::TfrmBaseBaseInfoNotLeftManager(QWidget *parent) : TfrmBaseBaseInfoManager(parent) {}

