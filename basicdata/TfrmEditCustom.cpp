/*
 * Edits one partner row of dm->dsQryZlCustom. The plain text boxes are driven by the TextFields
 * table, which serves the length limits, the filling and the saving alike; state, class, discount
 * and short code are handled one by one. An edit holds the row, fills the boxes and opens the
 * dialog, and save() later writes them back through SaveRow. The class box carries the class ID
 * inside its text, from which save() reads it again. A partner's code changes through btn1Click,
 * apart from the ordinary save.
 */
#include "basicdata/TfrmEditCustom.h"
#include "platform/db/Money.h"

#include "basicdata/EntryFields.h"
#include "core/bill/EntryGrid.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "core/text/Pinyin.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
const QString Title = QStringLiteral("系统警告");

// The text fields of a partner: edit, column.
struct TextField {
    // A pointer to member, so one static table serves whichever dialog instance is at hand:
    // this->*f.edit gives the actual box.
    QLineEdit *TfrmEditCustom::*edit;
    const char *column, *caption;
    int length;
};
// A new text column needs its box created in the constructor and one line here; limit, filling and
// saving then follow. The boxes must exist before the constructor loops over the table.
const TextField TextFields[] = {
    {&TfrmEditCustom::edtName, "CusName", "名称", 50},
    {&TfrmEditCustom::edtMan, "CusMan", "联系人", 50},
    {&TfrmEditCustom::edtPhone, "CusPhone", "联系电话", 50},
    {&TfrmEditCustom::edtAddr, "CusAddr", "联系地址", 50},
    {&TfrmEditCustom::edtFax, "CusFax", "传真号码", 50},
    {&TfrmEditCustom::edtEmail, "CusEmail", "电子邮箱", 50},
    {&TfrmEditCustom::edtUrl, "CusUrl", "网站地址", 50},
    {&TfrmEditCustom::edtBank, "CusBank", "开户行", 255},
    {&TfrmEditCustom::edtAcc, "CusAccNo", "银行帐号", 255},
    {&TfrmEditCustom::edtTax, "CusTaxNo", "企业税号", 255},
    {&TfrmEditCustom::edtRemark, "CusNote", "备注说明", 50},
};
} // namespace

TfrmEditCustom::TfrmEditCustom(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    using namespace EntryFields;
    setObjectName(QStringLiteral("frmEditCustom"));
    lbCode->setText(QStringLiteral("编        码"));
    lbCode->setGeometry(16, 16, 72, 21);
    lbCode->setStyleSheet(QStringLiteral("color: red;"));
    edtCode->setGeometry(88, 16, 130, 21);
    btn1 = new QToolButton(this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setText(QStringLiteral("..."));
    btn1->setGeometry(220, 16, 21, 21);
    // Stays hidden until EditRecord shows it, as a new partner has no stored code to change.
    btn1->hide();
    edtName = edit(this, "edtName", QStringLiteral("名         称"), 256, 16, true, 150);
    edtMan = edit(this, "edtMan", QStringLiteral("联  系  人"), 16, 48, false, 150);
    edtPhone = edit(this, "edtPhone", QStringLiteral("联系电话"), 256, 48, false, 150);
    edtAddr = edit(this, "edtAddr", QStringLiteral("联系地址"), 16, 80, false, 390);
    edtFax = edit(this, "edtFax", QStringLiteral("传真号码"), 16, 112, false, 150);
    edtEmail = edit(this, "edtEmail", QStringLiteral("电子邮箱"), 256, 112, false, 150);
    edtUrl = edit(this, "edtUrl", QStringLiteral("网站地址"), 16, 144, false, 150);
    edtBank = edit(this, "edtBank", QStringLiteral("开  户  行"), 256, 144, false, 150);
    edtAcc = edit(this, "edtAcc", QStringLiteral("银行帐号"), 16, 176, false, 150);
    edtTax = edit(this, "edtTax", QStringLiteral("企业税号"), 256, 176, false, 150);
    cbbState = list(this, "cbbState", QStringLiteral("使用状态 "), {QStringLiteral("启用"), QStringLiteral("停用")}, 16,
                    208, true, 150);
    edtClass = edit(this, "edtClass", QStringLiteral("所属类别"), 256, 208, true, 150);
    // Read-only because save() needs a text that GetIDFromText can turn back into an ID; typed
    // text might hold none. KeepOnClear marks the class to stay for the next entry.
    edtClass->setReadOnly(true);
    edtClass->setProperty(KeepOnClear, true);
    edtJK = edit(this, "edtJK", QStringLiteral("商品折扣"), 16, 240, false, 150);
    // No minus sign and no letters; a text like "1..2" is refused when it is converted.
    edtJK->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtJK));
    edtIMCode = edit(this, "edtIMCode", QStringLiteral("拼音简码"), 256, 240, false, 150);
    edtIMCode->setReadOnly(true);
    edtIMCode->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    edtRemark = edit(this, "edtRemark", QStringLiteral("备注说明"), 16, 272, false, 390);
    limitLength(edtCode, QStringLiteral("编码"), 50);
    // Captions hold Chinese text and are decoded as UTF-8. Column names are plain ASCII, so the
    // other loops read them as Latin-1.
    for (const TextField &f : TextFields)
        limitLength(this->*f.edit, QString::fromUtf8(f.caption), f.length);
    resize(500, 350);

    // The short code follows each change of the name, also a change made by the program, which
    // fillFromRow has to allow for.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString &name) { edtIMCode->setText(NameToIMCode(name)); });
    addClassPicker(edtClass, QStringLiteral("ZlCustomClass"));
    connect(btn1, &QToolButton::clicked, this, &TfrmEditCustom::btn1Click);
    // CusCode is the key by which updates find their row. The test lets the form be built while dm
    // is null.
    if (dm)
        dm->dsQryZlCustom.setUpdateTable(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"));
}

void TfrmEditCustom::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    // Runs after the base has prepared the add and before exec(), which blocks until the dialog
    // closes.
    startNewRecord(edtName);
    exec();
}

// Returns false only if there is no row to show. A failed field read is reported and still gives
// true, so the dialog opens with the boxes filled up to that field.
bool TfrmEditCustom::fillFromRow()
{
    const db::DataSet &ds = dm->dsQryZlCustom;
    if (!ds.Active() || ds.IsEmpty())
        return false;
    try {
        edtCode->setText(ds.AsString(QStringLiteral("CusCode")).trimmed());
        // Setting edtName here fires textChanged and computes a short code from the name. The
        // stored IMCode must therefore be set after this loop, or the computed one would replace
        // it.
        for (const TextField &f : TextFields)
            (this->*f.edit)->setText(ds.AsString(QString::fromLatin1(f.column)).trimmed());
        cbbState->setCurrentText(ds.AsString(QStringLiteral("CusState")).trimmed());
        edtJK->setText(EntryGrid::plainNumber(ds.FieldByName(QStringLiteral("CusPrice"))));
        edtIMCode->setText(ds.AsString(QStringLiteral("IMCode")).trimmed());
        // Turns the stored ClassID into the text form that save() feeds to GetIDFromText.
        edtClass->setText(dm->GetZlClassCodeAndName(QStringLiteral("ZlCustomClass"), ds.AsInteger(QStringLiteral("ClassID"))));
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    edtName->setFocus();
    return true;
}

// The code button appears only after the row has been loaded; without a row the method ends before
// showing anything.
void TfrmEditCustom::EditRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    holdRecord(dm->dsQryZlCustom);
    if (!fillFromRow())
        return;
    btn1->show();
    exec();
}

// Neither holds the row nor shows the code button, as a view changes nothing.
void TfrmEditCustom::ViewRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
    if (fillFromRow())
        exec();
}

// A rejected entry leaves through Refuse or Abort, since nothing is returned. The order is
// required boxes first, then the discount, the duplicate code and at last the question, so the
// user is asked only about an entry that passed the rest.
void TfrmEditCustom::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("往来单位编码不能为空。"));
    if (edtName->text().trimmed().isEmpty())
        Refuse(edtName, QStringLiteral("往来单位名称不能为空。"));
    // The box is a list, so its choices are opened for the user instead of going through Refuse
    // with a line edit.
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("使用状态不能为空。"), Title);
        cbbState->showPopup();
        Abort();
    }
    if (edtClass->text().trimmed().isEmpty())
        Refuse(edtClass, QStringLiteral("所属分类不能为空。"));
    // An empty discount counts as 1. It is written into the box, so the user sees it and save()
    // can parse it.
    if (edtJK->text().trimmed().isEmpty())
        edtJK->setText(QStringLiteral("1"));
    // Named as the dialog names the partner's discount, beside the box.
    if (db::Money::isOutOfRange(edtJK->text().trimmed()))
        Refuse(edtJK, QStringLiteral("商品折扣超出范围。"));
    // Limited to adding: an edited partner's own code is in the table already and would be
    // refused.
    if (FOpt == otAdd && dm->HaveValue(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), edtCode->text()))
        Refuse(edtCode, QStringLiteral("系统已存在相同编码的往来单位，请重新录入一个。"));
    if (cbbState->currentText().trimmed() == QStringLiteral("停用")
        && !ShowQuestion(QStringLiteral("是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？"),
                         QStringLiteral("系统询问")))
        Abort();
}

// Both saves end here. The fields are set inside the callback given to SaveRow, whose result is
// returned as it is.
bool TfrmEditCustom::save(bool append)
{
    const QString code = codeToSave(append);
    // An empty code means there is none to save under, so the method stops before SaveRow is
    // called.
    if (code.isEmpty())
        return false;
    const QDateTime now = Clock::now();
    return SaveRow(dm->dsQryZlCustom, append, [&](db::DataSet &ds) {
        // Class and discount are converted ahead of the first setFieldValue, so a bad text throws
        // while no field has been set yet.
        const int classId = GetIDFromText(edtClass->text());
        if (classId < 0)
            throw std::invalid_argument("所属类别无效。");
        db::Money discount;
        // The validator lets "1..2" through, as it holds only digits and points; parse fails on it
        // and the message quotes the text.
        if (!db::Money::parse(edtJK->text().trimmed(), &discount))
            throw std::invalid_argument(
                QStringLiteral("“%1”不是有效的商品折扣。").arg(edtJK->text().trimmed()).toStdString());
        ds.setFieldValue(QStringLiteral("CusCode"), code);
        ds.setFieldValue(QStringLiteral("ClassID"), classId);
        for (const TextField &f : TextFields)
            ds.setFieldValue(QString::fromLatin1(f.column), (this->*f.edit)->text().trimmed());
        ds.setFieldValue(QStringLiteral("CusState"), cbbState->currentText().trimmed());
        // The entry time and the two money fields are set for a new partner only. An edit leaves
        // them alone, so it cannot reset amounts already on the row.
        if (append) {
            ds.setFieldValue(QStringLiteral("InputDate"), now);
            ds.setFieldValue(QStringLiteral("YsMoney"), db::Money().toVariant());
            ds.setFieldValue(QStringLiteral("YfMoney"), db::Money().toVariant());
        }
        ds.setFieldValue(QStringLiteral("LastModDate"), now);
        ds.setFieldValue(QStringLiteral("CusPrice"), discount.toVariant());
        ds.setFieldValue(QStringLiteral("OperMan"), G.LoginUserName.trimmed());
        // Cut to 20 characters: a short code of 25 is stored as its first 20.
        ds.setFieldValue(QStringLiteral("IMCode"), edtIMCode->text().trimmed().left(20));
    });
}

bool TfrmEditCustom::AddToSave() { return save(true); }
bool TfrmEditCustom::EditToSave() { return save(false); }

void TfrmEditCustom::btn1Click()
{
    // Nothing in this class hides the button again after an edit, so the mode is tested here too.
    if (FOpt != otEdit)
        return;
    // A partner's code is held in columns of two names, so both are passed; with CusCode alone the
    // rows using UnitCode would keep the old code.
    ChangeCode(dm->dsQryZlCustom, QStringLiteral("ZlCustom"), QStringLiteral("CusCode"),
               {QStringLiteral("CusCode"), QStringLiteral("UnitCode")},
               QStringLiteral("将对所有与该资料相关的信息更新，如果使用的是网络版，请其它客户端停止软件的操作\n"
                              "点击“是” 开始执行更新,点击”否“ 取消操作。"),
               QStringLiteral("编码更新成功，将关闭该窗口。"));
}
