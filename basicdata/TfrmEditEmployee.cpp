/*
 * Edits one employee row of dm->dsQryZlEmployee. EditRecord and ViewRecord open the dialog only if
 * fillFromRow found a row; AddRecord starts from an empty entry. CanSave checks the boxes, and
 * save() then obtains the code, writes the row through SaveRow and, only after that succeeded,
 * stores the default handler. That default is kept by name in G.DefaultEmp, so name and tick box
 * belong together both when filling and when saving.
 */
#include "basicdata/TfrmEditEmployee.h"
#include "basicdata/EntryFields.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "core/text/Pinyin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

TfrmEditEmployee::TfrmEditEmployee(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    using namespace EntryFields;
    setObjectName(QStringLiteral("frmEditEmployee"));
    lbCode->setText(QStringLiteral("职员工号"));
    lbCode->setGeometry(16, 16, 72, 21);
    lbCode->setStyleSheet(QStringLiteral("color: red;"));
    edtCode->setGeometry(88, 16, 130, 21);
    btn1 = new QToolButton(this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setText(QStringLiteral("..."));
    btn1->setGeometry(220, 16, 21, 21);
    // Hidden until EditRecord has loaded a row, since only a stored employee has a code to change.
    btn1->hide();
    edtName = edit(this, "edtName", QStringLiteral("职员姓名"), 256, 16, true, 130);
    cbbSex = list(this, "cbbSex", QStringLiteral("职员性别"),
                  {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")}, 16, 48, true, 150);
    edtIMCode = edit(this, "edtIMCode", QStringLiteral("拼音简码"), 256, 48, false, 130);
    edtIMCode->setReadOnly(true);
    cbbState = list(this, "cbbState", QStringLiteral("职员状态"), {QStringLiteral("在职"), QStringLiteral("离职")},
                    16, 80, false, 150);
    edtClass = edit(this, "edtClass", QStringLiteral("所属部门"), 256, 80, true, 130);
    // Filled by the picker only: save() reads the class ID back out of this text. KeepOnClear
    // marks the department to stay for the next employee.
    edtClass->setReadOnly(true);
    edtClass->setProperty(KeepOnClear, true);
    caption(this, QStringLiteral("入职日期"), 16, 112, false);
    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dDate->setCalendarPopup(true);
    dDate->setGeometry(88, 112, 150, 21);
    edtPhone = edit(this, "edtPhone", QStringLiteral("联系电话"), 256, 112, false, 130);
    edtAddr = edit(this, "edtAddr", QStringLiteral("联系地址"), 16, 144, false, 370);
    caption(this, QStringLiteral("其它备注"), 16, 176, false);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setGeometry(88, 176, 370, 50);
    // The note is a plain text box and not a line edit, so it is limited apart from the group
    // below.
    limitLength(mmNote, QStringLiteral("其它备注"), 50);
    btnDefault = new QCheckBox(QStringLiteral("设为默认经手人"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setGeometry(88, 232, 200, 21);
    // Each as long as its stored column.
    limitLength({{edtCode, QStringLiteral("职员工号")},
                 {edtName, QStringLiteral("职员姓名")},
                 {edtPhone, QStringLiteral("联系电话")},
                 {edtAddr, QStringLiteral("联系地址")}},
                50);
    resize(480, 310);

    // Recomputes the short code whenever the name changes, whether the user or fillFromRow changed
    // it.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString &name) { edtIMCode->setText(NameToIMCode(name)); });
    addClassPicker(edtClass, QStringLiteral("ZlEmployeeClass"));
    connect(btn1, &QToolButton::clicked, this, &TfrmEditEmployee::btn1Click);
    // Updates find their row by EmpCode. The test lets the form be built while dm is null.
    if (dm)
        dm->dsQryZlEmployee.setUpdateTable(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"));
}

// The base prepares the add first, then startNewRecord acts on the name box; exec() comes last
// because it blocks.
void TfrmEditEmployee::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    startNewRecord(edtName);
    exec();
}

// Returns false if the dataset is closed or empty. An error while reading is shown and true is
// still returned, so the boxes after the failing field keep what they held.
bool TfrmEditEmployee::fillFromRow()
{
    const db::DataSet &ds = dm->dsQryZlEmployee;
    if (!ds.Active() || ds.IsEmpty())
        return false;
    try {
        const QString name = ds.AsString(QStringLiteral("EmpName")).trimmed();
        // Compares trimmed names, the form in which save() stores the default.
        btnDefault->setChecked(G.DefaultEmp.trimmed() == name);
        edtCode->setText(ds.AsString(QStringLiteral("EmpCode")).trimmed());
        // Fires textChanged and fills edtIMCode with a computed code. The stored IMCode is set
        // further down and must stay after this line to win.
        edtName->setText(name);
        cbbSex->setCurrentText(ds.AsString(QStringLiteral("EmpSex")).trimmed());
        cbbState->setCurrentText(ds.AsString(QStringLiteral("EmpState")).trimmed());
        edtIMCode->setText(ds.AsString(QStringLiteral("IMCode")).trimmed());
        edtPhone->setText(ds.AsString(QStringLiteral("EmpPhone")).trimmed());
        edtAddr->setText(ds.AsString(QStringLiteral("EmpAddr")).trimmed());
        mmNote->setPlainText(ds.AsString(QStringLiteral("EmpNote")).trimmed());
        // A null date gives an invalid QDate, which QDateEdit ignores; the box then keeps the date
        // it had.
        dDate->setDate(ds.FieldByName(QStringLiteral("EmpInDate")).toDate());
        // Shows the ClassID as text from which GetIDFromText can recover the same ID on saving.
        edtClass->setText(dm->GetZlClassCodeAndName(QStringLiteral("ZlEmployeeClass"), ds.AsInteger(QStringLiteral("ClassID"))));
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    return true;
}

// The row is taken from the dataset's cursor; ACode is only handed to the base. The row is held
// before its values are read.
void TfrmEditEmployee::EditRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    holdRecord(dm->dsQryZlEmployee);
    if (!fillFromRow())
        return;
    btn1->show();
    exec();
}

// Opens the same boxes without holding the row and without the code button.
void TfrmEditEmployee::ViewRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
    if (fillFromRow())
        exec();
}

// Goes through the required boxes and leaves at the first that is empty, by Refuse or Abort, as
// nothing is returned. The duplicate lookup comes last.
void TfrmEditEmployee::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("职员工号不能为空。"));
    if (edtName->text().trimmed().isEmpty())
        Refuse(edtName, QStringLiteral("姓名不能为空。"));
    // For a list the choices are opened after the warning, so the user can pick at once; Abort
    // then ends the attempt.
    if (cbbSex->currentText().isEmpty()) {
        ShowWarning(QStringLiteral("请选择性别。"), QStringLiteral("系统警告"));
        cbbSex->showPopup();
        Abort();
    }
    if (edtClass->text().trimmed().isEmpty())
        Refuse(edtClass, QStringLiteral("请选择所属分类。"));
    if (cbbState->currentText().isEmpty()) {
        ShowWarning(QStringLiteral("请选择职员状态。"), QStringLiteral("系统警告"));
        cbbState->showPopup();
        Abort();
    }
    // An automatic code is taken afresh by the save.
    if (FOpt == otAdd && !autoCodeOn()
        && dm->HaveValue(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), edtCode->text()))
        Refuse(edtCode, QStringLiteral("系统已存在相同的工号。"));
}

// Returns true only after the row was stored. The default handler is touched last, so a failed
// save cannot leave a default naming an employee who was not stored.
bool TfrmEditEmployee::save(bool append)
{
    // With automatic numbering the code used may differ from the one shown in the box, so the row
    // is written from this value and not from edtCode.
    const QString code = codeToSave(append);
    if (code.isEmpty())
        return false;
    const QString name = edtName->text().trimmed();
    // One reading for both date columns, so InputDate equals LastModDate on a new row.
    const QDateTime now = Clock::now();
    const bool ok = SaveRow(dm->dsQryZlEmployee, append, [&](db::DataSet &ds) {
        // A text without a class ID gives a negative number; the throw comes before any field is
        // set.
        const int classId = GetIDFromText(edtClass->text());
        if (classId < 0)
            throw std::invalid_argument("所属部门无效。");
        // The row's own mark follows the tick box on each save, ticked or not, while the stored
        // default name changes only if it is ticked.
        ds.setFieldValue(QStringLiteral("IfDefault"), btnDefault->isChecked());
        ds.setFieldValue(QStringLiteral("EmpCode"), code);
        ds.setFieldValue(QStringLiteral("EmpName"), name);
        ds.setFieldValue(QStringLiteral("EmpSex"), cbbSex->currentText().trimmed());
        ds.setFieldValue(QStringLiteral("EmpPhone"), edtPhone->text().trimmed());
        ds.setFieldValue(QStringLiteral("EmpAddr"), edtAddr->text().trimmed());
        ds.setFieldValue(QStringLiteral("EmpState"), cbbState->currentText().trimmed());
        ds.setFieldValue(QStringLiteral("EmpNote"), mmNote->toPlainText().trimmed());
        // The box holds a date only, so the time part is set to midnight.
        ds.setFieldValue(QStringLiteral("EmpInDate"), QDateTime(dDate->date(), QTime(0, 0)));
        ds.setFieldValue(QStringLiteral("OperMan"), G.LoginUserName.trimmed());
        if (append)
            ds.setFieldValue(QStringLiteral("InputDate"), now);
        ds.setFieldValue(QStringLiteral("LastModDate"), now);
        ds.setFieldValue(QStringLiteral("IMCode"), edtIMCode->text());
        ds.setFieldValue(QStringLiteral("ClassID"), classId);
    });
    // SaveRow's failure ends here with the tick box kept, so the user's choice is still there for
    // another try.
    if (!ok)
        return false;
    // Only a stored employee becomes the default handler.
    if (btnDefault->isChecked())
        EntryFields::storeDefault(&Globals::DefaultEmp, QStringLiteral("DefaultEmp"), name);
    // Cleared so that an employee entered next in the same dialog does not become the default by a
    // leftover tick.
    btnDefault->setChecked(false);
    return true;
}

bool TfrmEditEmployee::AddToSave() { return save(true); }
bool TfrmEditEmployee::EditToSave() { return save(false); }

void TfrmEditEmployee::btn1Click()
{
    // The button stays visible once an edit has shown it, so other modes are turned away here.
    if (FOpt != otEdit)
        return;
    // Bills keep the employee's name, so EmpCode lives in ZlEmployee alone.
    ChangeCode(dm->dsQryZlEmployee, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"),
               {QStringLiteral("EmpCode")}, QString(),
               QStringLiteral("更新成功。将关闭该窗口。"));
}
