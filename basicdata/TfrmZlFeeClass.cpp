/*
 * Sets up the fee item page and wraps two base actions. Viewing needs a selected row with a name;
 * deleting needs a selected row and reports success afterwards.
 */
#include "basicdata/TfrmZlFeeClass.h"
#include "basicdata/TfrmEditFeeClass.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"

namespace {
const QString NoItem = QStringLiteral("当前没有费用项目类别记录。");
}

TfrmZlFeeClass::TfrmZlFeeClass(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlFeeClass"));
    setWindowTitle(QStringLiteral("费用项目(名称)管理"));
    MasterPage p;
    p.menuName = QStringLiteral("mmFeeClass");
    p.pleaseWait = true;
    p.dataSet = dm ? &dm->dsQryFeeClass : nullptr;
    p.table = QStringLiteral("ZlFeeClass");
    p.keyField = QStringLiteral("ID");
    // Built apart from the others because it is hidden: the key is needed to find the row, not to
    // be read.
    DBGridColumn id{QStringLiteral("ID"), QStringLiteral("ID")};
    id.Visible = false;
    p.columns = {id,
                 {QStringLiteral("FeeName"), QStringLiteral("费用名称")},
                 {QStringLiteral("OperMan"), QStringLiteral("操作员")},
                 {QStringLiteral("InputDate"), QStringLiteral("录入时间")}};
    p.noRowMessage = QStringLiteral("当前没有费用项目记录。");
    // Income and expense lines keep the name they stored: no usage check.
    p.deleteQuestion = QStringLiteral("是否真的要删除当前选中的费用项目类别。");
    p.dialog = [](QWidget *parent) { return new TfrmEditFeeClass(parent); };
    setPage(p);
}

void TfrmZlFeeClass::ViewRecord()
{
    // The row test comes first, so the field is read only when a row is selected.
    if (!hasCurrentRow() || page().dataSet->AsString(QStringLiteral("FeeName")).isEmpty()) {
        ShowWarning(NoItem, QStringLiteral("系统警告"));
        return;
    }
    TfrmBaseBaseInfoNotLeftManager::ViewRecord();
}

void TfrmZlFeeClass::DelRecord()
{
    if (!hasCurrentRow()) {
        ShowWarning(NoItem, QStringLiteral("系统警告"));
        return;
    }
    // The base method returns no result, so success is read from the row count: 5 before and 4
    // after gives the message, while an unchanged 5 stays silent.
    const int before = page().dataSet->RecordCount();
    TfrmBaseBaseInfoNotLeftManager::DelRecord();
    if (page().dataSet->RecordCount() < before)
        ShowInfo(QStringLiteral("删除成功。"), QStringLiteral("友情提示"));
}
