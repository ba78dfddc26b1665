/*
 * Shows one warehouse row of dm->dsQryZlCKInfo in a modal dialog and writes it back. The three
 * record methods first call the base's version and end in exec(); edit and view copy the row into
 * the boxes in between. CanSave holds the checks, while AddToSave and EditToSave share save() and
 * differ only in its append flag. The warehouse name is also what G.DefaultCK holds, so the tick
 * box is filled by comparing names and a ticked save stores the name.
 */
#include "basicdata/TfrmEditCKInfo.h"
#include "core/forms/Pickers.h"
#include "basicdata/EntryFields.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

// Rows lie 32 pixels apart from y = 24 (24, 56, 88, up to 184) and the tick box follows at 214, so
// a further row has to move the tick box as well.
TfrmEditCKInfo::TfrmEditCKInfo(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditCKInfo"));
    setWindowTitle(QStringLiteral("仓库信息编辑"));
    // The base's code edit holds the name: a warehouse has no code.
    lbCode->setText(QStringLiteral("仓库名称"));
    lbCode->setGeometry(24, 24, 72, 21);
    lbCode->setStyleSheet(QStringLiteral("color: red;"));
    edtCode->setGeometry(96, 24, 280, 21);
    edtCKMan = EntryFields::edit(this, "edtCKMan", QStringLiteral("仓 管 员"), 24, 56, false, 280);
    edtLinkman = EntryFields::edit(this, "edtLinkman", QStringLiteral("联 系 人"), 24, 88, false, 280);
    edtPhone = EntryFields::edit(this, "edtPhone", QStringLiteral("联系电话"), 24, 120, false, 280);
    edtAddr = EntryFields::edit(this, "edtAddr", QStringLiteral("所在位置"), 24, 152, false, 280);
    edtNote = EntryFields::edit(this, "edtNote", QStringLiteral("备注说明"), 24, 184, false, 280);
    // Each as long as its stored column.
    limitLength({{edtCode, QStringLiteral("仓库名称")},
                 {edtCKMan, QStringLiteral("仓管员")},
                 {edtLinkman, QStringLiteral("联系人")},
                 {edtPhone, QStringLiteral("联系电话")},
                 {edtAddr, QStringLiteral("所在位置")},
                 {edtNote, QStringLiteral("备注说明")}},
                50);
    // Keeper and contact are employees' names from the picker; an empty choice empties the box.
    for (QLineEdit *e : {edtCKMan, edtLinkman}) {
        // The lambda takes e by value: each button must keep its own box after the loop variable
        // is gone.
        connect(EntryFields::rightButton(e), &QAction::triggered, this, [this, e] {
            e->setText(Pickers::selectEmployee(this).value_or(QString()));
        });
    }
    btnDefault = new QCheckBox(QStringLiteral("设为默认仓库"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setGeometry(96, 214, 200, 21);
    resize(419, 300);
    // Updates are keyed by ID and not by the name, so an edit that changes CKName still finds its
    // row. The test lets the form be built while dm is null.
    if (dm)
        dm->dsQryZlCKInfo.setUpdateTable(QStringLiteral("ZlCKInfo"), QStringLiteral("ID"));
}

// Focus is set before exec(), which does not return until the dialog closes.
void TfrmEditCKInfo::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    edtCode->setFocus();
    exec();
}

// Needs an open dataset with a current row. EditRecord and ViewRecord test for that first and
// catch what a field read throws.
void TfrmEditCKInfo::fillFromRow()
{
    const db::DataSet &ds = dm->dsQryZlCKInfo;
    // Both sides are trimmed, so a default kept as "A " still ticks the box for warehouse "A".
    btnDefault->setChecked(G.DefaultCK.trimmed() == ds.AsString(QStringLiteral("CKName")).trimmed());
    edtCode->setText(ds.AsString(QStringLiteral("CKName")).trimmed());
    edtCKMan->setText(ds.AsString(QStringLiteral("CKMan")).trimmed());
    edtLinkman->setText(ds.AsString(QStringLiteral("CKLinkMan")).trimmed());
    edtPhone->setText(ds.AsString(QStringLiteral("CKPhone")).trimmed());
    edtAddr->setText(ds.AsString(QStringLiteral("CKAddr")).trimmed());
    edtNote->setText(ds.AsString(QStringLiteral("CKNote")).trimmed());
}

// ACode goes to the base only. The row shown is the dataset's current one, so the caller has to
// place the cursor before the call.
void TfrmEditCKInfo::EditRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    holdRecord(dm->dsQryZlCKInfo);
    // A warehouse's name may change; bills refer to its ID.
    edtCode->setEnabled(true);
    // Without a row the dialog does not open at all.
    if (!dm->dsQryZlCKInfo.Active() || dm->dsQryZlCKInfo.IsEmpty())
        return;
    // A failed field read is reported, and the dialog still opens with the boxes filled up to that
    // field.
    try {
        fillFromRow();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    exec();
}

// Follows EditRecord, but neither holds the row nor enables the name box, as nothing is to be
// written.
void TfrmEditCKInfo::ViewRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
    if (!dm->dsQryZlCKInfo.Active() || dm->dsQryZlCKInfo.IsEmpty())
        return;
    try {
        fillFromRow();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    exec();
}

// Returns nothing, so a rejected entry has to leave through Refuse. The database is asked last,
// once the name is known not to be empty.
void TfrmEditCKInfo::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("仓库名称不能为空。"));
    if (edtCKMan->text().trimmed().isEmpty())
        Refuse(edtCKMan, QStringLiteral("仓库管理员不能为空。"));
    if (edtLinkman->text().trimmed().isEmpty())
        Refuse(edtLinkman, QStringLiteral("联系人不能为空。"));
    // Asked for a new row only: on an edit the lookup would find the row's own name and refuse a
    // save that leaves it unchanged.
    if (FOpt == otAdd
        && dm->HaveValue(QStringLiteral("ZlCKInfo"), QStringLiteral("CKName"), edtCode->text().trimmed()))
        Refuse(edtCode, QStringLiteral("系统已存在相同的仓库名称，请重新录入一个。"));
}

// Appends a row or changes the current one. If SaveRow reports failure, the default warehouse and
// the tick box stay as they were.
bool TfrmEditCKInfo::save(bool append)
{
    const QString name = edtCode->text().trimmed();
    // Read once, so InputDate and LastDate of a new row hold the same instant.
    const QDateTime now = Clock::now();
    const bool ok = SaveRow(dm->dsQryZlCKInfo, append, [&](db::DataSet &ds) {
        ds.setFieldValue(QStringLiteral("CKName"), name);
        ds.setFieldValue(QStringLiteral("CKMan"), edtCKMan->text().trimmed());
        ds.setFieldValue(QStringLiteral("CKLinkMan"), edtLinkman->text().trimmed());
        ds.setFieldValue(QStringLiteral("CKPhone"), edtPhone->text().trimmed());
        ds.setFieldValue(QStringLiteral("CKAddr"), edtAddr->text().trimmed());
        ds.setFieldValue(QStringLiteral("CKNote"), edtNote->text().trimmed());
        ds.setFieldValue(QStringLiteral("OperMan"), G.LoginUserName.trimmed());
        // An edit leaves the row's first InputDate in place.
        if (append)
            ds.setFieldValue(QStringLiteral("InputDate"), now);
        ds.setFieldValue(QStringLiteral("LastDate"), now);
    });
    if (!ok)
        return false;
    // Only a stored warehouse becomes the default.
    if (btnDefault->isChecked())
        EntryFields::storeDefault(&Globals::DefaultCK, QStringLiteral("DefaultCK"), name);
    // Unticked after the save, so the choice does not pass to another warehouse entered in the
    // same dialog.
    btnDefault->setChecked(false);
    return true;
}

bool TfrmEditCKInfo::AddToSave() { return save(true); }
bool TfrmEditCKInfo::EditToSave() { return save(false); }
