/*
 * Edits the single field of a fee item, its name, through the base's code edit. The row comes from
 * dm->dsQryFeeClass, and the two save methods each hand SaveRow a callback that fills it. Unlike a
 * lookup by name, the stored ID identifies the row, so a fee item can be renamed.
 */
#include "basicdata/TfrmEditFeeClass.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"

#include <QLabel>
#include <QLineEdit>

TfrmEditFeeClass::TfrmEditFeeClass(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditFeeClass"));
    setWindowTitle(QStringLiteral("费用项目"));
    lbCode->setText(QStringLiteral("费用名称"));
    lbCode->setGeometry(24, 40, 72, 21);
    lbCode->setStyleSheet(QStringLiteral("color: red;"));
    edtCode->setGeometry(96, 40, 280, 21);
    limitLength(edtCode, QStringLiteral("费用名称"), 255);
    resize(419, 150);
    // Keyed by ID: with the name as key, a rename would look for a row under the new name.
    if (dm)
        dm->dsQryFeeClass.setUpdateTable(QStringLiteral("ZlFeeClass"), QStringLiteral("ID"));
}

void TfrmEditFeeClass::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    edtCode->setFocus();
    exec();
}

// Without a row the box is left as it is, and the callers open the dialog all the same.
void TfrmEditFeeClass::fillFromRow()
{
    if (!dm->dsQryFeeClass.Active() || dm->dsQryFeeClass.IsEmpty())
        return;
    try {
        edtCode->setText(dm->dsQryFeeClass.AsString(QStringLiteral("FeeName")).trimmed());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
}

void TfrmEditFeeClass::EditRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    holdRecord(dm->dsQryFeeClass);
    // Comes after the base call so that it has the last word on the box; the name is the only
    // thing to edit here.
    edtCode->setEnabled(true);
    fillFromRow();
    exec();
}

void TfrmEditFeeClass::ViewRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
    fillFromRow();
    exec();
}

void TfrmEditFeeClass::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("类别名称不能为空。"));
    // On an edit the item's own name would count as a duplicate, so the lookup is for adding only.
    if (FOpt == otAdd && dm->HaveValue(QStringLiteral("ZlFeeClass"), QStringLiteral("FeeName"), edtCode->text()))
        Refuse(edtCode, QStringLiteral("系统已存在相同的费用类别名称。"));
}

bool TfrmEditFeeClass::AddToSave()
{
    const QDateTime now = Clock::now();
    return SaveRow(dm->dsQryFeeClass, true, [&](db::DataSet &ds) {
        ds.setFieldValue(QStringLiteral("FeeName"), edtCode->text().trimmed());
        ds.setFieldValue(QStringLiteral("OperMan"), G.LoginUserName);
        ds.setFieldValue(QStringLiteral("InputDate"), now);
    });
}

// Passes false to change the current row and does not set InputDate, which keeps the time of
// entry.
bool TfrmEditFeeClass::EditToSave()
{
    return SaveRow(dm->dsQryFeeClass, false, [&](db::DataSet &ds) {
        ds.setFieldValue(QStringLiteral("FeeName"), edtCode->text().trimmed());
        ds.setFieldValue(QStringLiteral("OperMan"), G.LoginUserName);
    });
}
