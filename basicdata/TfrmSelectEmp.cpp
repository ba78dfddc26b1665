/*
 * Sets up an employee picker on TfrmSelectBase, with its own search controls in place of the
 * base's keyword settings. The user chooses a field and types a keyword; btnFindClick() turns the
 * field's caption into a column name and passes both to the base's searchKeyword(). Confirmed()
 * keeps the name from the current row, Cancelled() clears it, and done() closes the dataset after
 * either outcome, so only the stored name is left to read.
 */
#include "basicdata/TfrmSelectEmp.h"
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "basicdata/PickerEntryDialogs.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The search fields: caption and column (a fixed list; nothing typed reaches SQL as a name).
const std::vector<std::pair<QString, QString>> &empFields()
{
    // The order matters: the first pair is the field selected on opening. Captions must stay
    // distinct, because btnFindClick() finds the column by comparing them.
    static const std::vector<std::pair<QString, QString>> fields{
        {QStringLiteral("拼音简码"), QStringLiteral("IMCode")}, {QStringLiteral("工号"), QStringLiteral("EmpCode")},
        {QStringLiteral("姓名"), QStringLiteral("EmpName")},    {QStringLiteral("性别"), QStringLiteral("EmpSex")},
        {QStringLiteral("电话"), QStringLiteral("EmpPhone")},   {QStringLiteral("地址"), QStringLiteral("EmpAddr")}};
    return fields;
}

SelectPage employeePage()
{
    SelectPage p;
    p.formName = QStringLiteral("frmSelectEmp");
    p.caption = QStringLiteral("员工选择");
    p.clientSize = QSize(887, 474);
    p.hint = QStringLiteral("双击可选中经手人信息");
    // IMCode can be searched through the field list but is not fetched here, so it cannot be read
    // from the current row.
    p.ownSelect = QStringLiteral("SELECT EmpCode, EmpName, EmpSex, EmpPhone, EmpAddr, EmpInDate, EmpNote FROM ZlEmployee");
    auto col = [](const char *field, const char *title) {
        return gridColumn(QString::fromLatin1(field), QString::fromUtf8(title));
    };
    p.columns = {col("EmpCode", "工号"), col("EmpName", "姓名"), col("EmpSex", "性别"), col("EmpPhone", "联系电话"),
                 col("EmpAddr", "联系地址"), col("EmpInDate", "入职日期"), col("EmpNote", "描述")};
    p.classTable = QStringLiteral("ZlEmployeeClass");
    p.stateColumn = QStringLiteral("EmpState");
    p.activeValue = QStringLiteral("在职");
    p.emptyMessage = QStringLiteral("没有经手人信息。");
    p.selectCaption = QStringLiteral("选中(&S)");
    p.cancelCaption = QStringLiteral("返回(&C)");
    p.addName = QStringLiteral("btnAddUnit");
    p.addCaption = QStringLiteral("增加员工");
    p.addMenu = QStringLiteral("mmEmp");
    p.addPageDataSet = dm ? &dm->dsQryZlEmployee : nullptr;
    p.addDialog = &newEmployeeEntry;
    return p;
}
} // namespace

// ado_ds is bound to the dataset the base has already set up, so closing it in done() closes the
// list behind the grid.
TfrmSelectEmp::TfrmSelectEmp(QWidget *parent) : TfrmSelectBase(employeePage(), parent), ado_ds(data())
{
    tvClass = tree;
    btnAddUnit = btnAdd;
    btnClose = btnCancel;
    lbField = new QLabel(QStringLiteral("查询字段： "), this);
    lbField->setObjectName(QStringLiteral("lbField"));
    cbbField = new TFieldComboBox(this);   // chosen from only
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->setEditable(false);
    for (const auto &f : empFields())
        cbbField->addItem(f.first, f.second);
    cbbField->setCurrentIndex(0);
    auto *keyLabel = new QLabel(QStringLiteral("关键字"), this);
    edtCustom = new QLineEdit(this);
    edtCustom->setObjectName(QStringLiteral("edtCustom"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);
    topStrip()->addWidget(lbField);
    topStrip()->addWidget(cbbField);
    topStrip()->addWidget(keyLabel);
    topStrip()->addWidget(edtCustom, 1);
    topStrip()->addWidget(btnFind);
    connect(btnFind, &QPushButton::clicked, this, &TfrmSelectEmp::btnFindClick);
}

void TfrmSelectEmp::btnFindClick()
{
    if (cbbField->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择一个查询字段。"), QStringLiteral("系统警告"));
        cbbField->showPopup();
        return;
    }
    const QString key = edtCustom->text().trimmed();
    if (key.isEmpty()) {
        ShowWarning(QStringLiteral("请输入查询关键字。"), QStringLiteral("系统警告"));
        edtCustom->setFocus();
        return;
    }
    QString column;
    // The caption is mapped back through the fixed list: "工号" gives EmpCode. A text that matches
    // no caption leaves the column empty, and no search is run.
    for (const auto &f : empFields())
        if (f.first == cbbField->currentText().trimmed())
            column = f.second;
    if (column.isEmpty())
        return;
    searchKeyword({column}, key);
}

bool TfrmSelectEmp::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    // Enter in the keyword box searches. If the focus is still there afterwards, the text is
    // selected so that the next keyword replaces it; if the search moved the focus elsewhere, the
    // text is left alone.
    if (enter && focus == edtCustom) {
        btnFindClick();
        if (QApplication::focusWidget() == edtCustom)
            edtCustom->selectAll();
        return true;
    }
    // Enter in the field list only moves on to the next control, so the user can pick a field and
    // go on typing. Other keys, and Enter elsewhere, are left to the base.
    if (enter && focus == cbbField) {
        focusNextChild();
        return true;
    }
    return TfrmSelectBase::FormKeyPress(event);
}

void TfrmSelectEmp::Confirmed()
{
    // Two employees with the same name give the same result here, as EmpCode is not kept.
    FstrEmpCode = ado_ds.AsString(QStringLiteral("EmpName")).trimmed();
}

void TfrmSelectEmp::Cancelled()
{
    FstrEmpCode.clear();
}

void TfrmSelectEmp::done(int r)
{
    // The base finishes first, while the current row can still be read; closing the dataset before
    // it would take that row away.
    TfrmSelectBase::done(r);
    ado_ds.Close();
}
