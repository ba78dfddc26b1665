/*
 * Lets a picker start the entry dialog for a new record even when the dataset behind that dialog
 * is closed. RunAddDialog prepares the dataset, builds the dialog through the factory it is given,
 * runs it and restores the closed state; the small functions at the end are such factories.
 */
#include "basicdata/PickerEntryDialogs.h"
#include "basicdata/TfrmEditCustom.h"
#include "basicdata/TfrmEditEmployee.h"
#include "basicdata/TfrmEditFeeClass.h"
#include "basicdata/TfrmEditSp.h"
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/text/Common.h"
#include "platform/db/DataSet.h"

#include <memory>

void RunAddDialog(db::DataSet *pageDataSet, const EntryDialogFn &make, QWidget *parent)
{
    if (!make)
        return;
    bool openedHere = false;
    try {
        if (pageDataSet && !pageDataSet->Active()) {
            // The condition is false for every row, so the dataset learns its columns without
            // fetching data. CutWhere comes first because the text may have a WHERE of its own.
            pageDataSet->setCommandText(CutWhere(pageDataSet->designText()) + QStringLiteral(" WHERE 1=2"));
            pageDataSet->clearBinds();
            pageDataSet->Open();
            // Set only after Open returned, so a dataset that was already open, or failed to open,
            // is not closed below.
            openedHere = true;
        }
        // Owned inside the try block, so the dialog is destroyed before its dataset is closed,
        // also when AddRecord throws.
        std::unique_ptr<TfrmBaseBaseInfoInput> dlg(make(parent));
        if (dlg)
            dlg->AddRecord();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    if (openedHere)
        pageDataSet->Close();
}

TfrmBaseBaseInfoInput *newGoodsEntry(QWidget *parent) { return new TfrmEditSp(parent); }
TfrmBaseBaseInfoInput *newPartnerEntry(QWidget *parent) { return new TfrmEditCustom(parent); }
TfrmBaseBaseInfoInput *newEmployeeEntry(QWidget *parent) { return new TfrmEditEmployee(parent); }
TfrmBaseBaseInfoInput *newFeeEntry(QWidget *parent) { return new TfrmEditFeeClass(parent); }
