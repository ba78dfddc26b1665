#pragma once
#include <functional>

class QWidget;
class TfrmBaseBaseInfoInput;
namespace db {
class DataSet;
}

using EntryDialogFn = std::function<TfrmBaseBaseInfoInput *(QWidget *parent)>;

// Runs an entry dialog in add mode over its page's dataset, opened without rows when closed
// (so the dialog has a dataset to append to) and closed again afterwards; failures are shown.
void RunAddDialog(db::DataSet *pageDataSet, const EntryDialogFn &make, QWidget *parent);

// The entry dialogs the pickers' new-record buttons open, each in add mode by the caller.
TfrmBaseBaseInfoInput *newGoodsEntry(QWidget *parent);
TfrmBaseBaseInfoInput *newPartnerEntry(QWidget *parent);
TfrmBaseBaseInfoInput *newEmployeeEntry(QWidget *parent);
TfrmBaseBaseInfoInput *newFeeEntry(QWidget *parent);
