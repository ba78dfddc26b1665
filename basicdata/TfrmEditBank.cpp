/*
 * Adds, edits and shows one money account of ZlBank through dm's dsQryBank. AddRecord, EditRecord
 * and ViewRecord let the base class prepare the form, fill the edits where a row exists, and then
 * block in exec until the dialog closes. CanSave holds the checks on the input, while AddToSave
 * and EditToSave share one save function that copies the edits into the row. The balance is
 * handled as text in the form and becomes a Money value only on saving.
 */
#include "basicdata/TfrmEditBank.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

namespace {
// A caption at (24, y) and its edit to the right; required captions are red.
QLineEdit *addEdit(QWidget *form, const char *name, const QString &caption, int y, bool required)
{
    auto *label = new QLabel(caption, form);
    label->setGeometry(24, y, 72, 21);
    if (required)
        label->setStyleSheet(QStringLiteral("color: red;"));
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(96, y, 280, 21);
    label->setBuddy(edit);
    return edit;
}
} // namespace

TfrmEditBank::TfrmEditBank(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditBank"));
    setWindowTitle(QStringLiteral("资金帐户"));
    // The account name comes first; the base's code edit holds the account number.
    edtName = addEdit(this, "edtName", QStringLiteral("帐户名称"), 24, true);
    lbCode->setText(QStringLiteral("银行帐号"));
    lbCode->setGeometry(24, 56, 72, 21);
    lbCode->setStyleSheet(QStringLiteral("color: red;"));
    edtCode->setGeometry(96, 56, 280, 21);
    edtMan = addEdit(this, "edtMan", QStringLiteral("开  户  人"), 88, false);
    edtAddr = addEdit(this, "edtAddr", QStringLiteral("开户地址"), 120, false);
    // Gets no length limit below, unlike the other edits, because its content is judged as an
    // amount when saved.
    edtInitMoney = addEdit(this, "edtInitMoney", QStringLiteral("帐户余额"), 152, false);
    edtNote = addEdit(this, "edtNote", QStringLiteral("备注说明"), 184, false);
    // Each as long as its stored column.
    limitLength({{edtName, QStringLiteral("帐户名称")},
                 {edtCode, QStringLiteral("银行帐号")},
                 {edtMan, QStringLiteral("开户人")},
                 {edtAddr, QStringLiteral("开户地址")}},
                50);
    limitLength(edtNote, QStringLiteral("备注说明"), 255);
    // Tab order follows creation by default, and edtCode was created by the base class before
    // edtName. The chain is set by hand so that Tab follows the order on screen.
    setTabOrder(edtName, edtCode);
    setTabOrder(edtCode, edtMan);
    setTabOrder(edtMan, edtAddr);
    setTabOrder(edtAddr, edtInitMoney);
    setTabOrder(edtInitMoney, edtNote);
    resize(419, 291);
    // Tells the dataset which table its changes go to and which column identifies a row. The key
    // is iID and not the account number, which the user may change.
    if (dm)
        dm->dsQryBank.setUpdateTable(QStringLiteral("ZlBank"), QStringLiteral("iID"));
}

bool TfrmEditBank::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must precede the cast, as only a key press is a QKeyEvent. Returning true
    // swallows the key before the edit sees it. Text pasted with the mouse does not come this way,
    // so save still parses the whole amount.
    if (watched == edtInitMoney && event->type() == QEvent::KeyPress && !figureKey(static_cast<QKeyEvent *>(event)))
        return true;
    return TfrmBaseBaseInfoInput::eventFilter(watched, event);
}

void TfrmEditBank::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    // The base call comes first so that its preparation cannot move the focus away again; exec
    // blocks, so both must be done before it.
    edtName->setFocus();
    exec();
}

void TfrmEditBank::fillFromRow()
{
    const db::DataSet &ds = dm->dsQryBank;
    edtCode->setText(ds.AsString(QStringLiteral("BankCode")).trimmed());
    edtName->setText(ds.AsString(QStringLiteral("BankName")).trimmed());
    edtAddr->setText(ds.AsString(QStringLiteral("BankAddr")).trimmed());
    edtMan->setText(ds.AsString(QStringLiteral("BankMan")).trimmed());
    edtNote->setText(ds.AsString(QStringLiteral("BankNote")).trimmed());
    // Taken as Money and written with four places, so the stored amount does not pass through a
    // floating-point number on its way to the edit.
    edtInitMoney->setText(NumberText(ds.AsMoney(QStringLiteral("BankInitMoney")).toString(4)));
}

void TfrmEditBank::EditRecord(const QString &ACode)
{
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    holdRecord(dm->dsQryBank);
    // Bills refer to the account by its iID, so its number may change.
    edtCode->setEnabled(true);
    // With no row to read, the fields are left as the base class set them and the dialog still
    // opens.
    if (dm->dsQryBank.Active() && !dm->dsQryBank.IsEmpty()) {
        try {
            fillFromRow();
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
        }
    }
    exec();
}

void TfrmEditBank::ViewRecord(const QString &ACode)
{
    // Shares fillFromRow with EditRecord but neither holds the record nor enables the account
    // number, as nothing is to be changed.
    TfrmBaseBaseInfoInput::ViewRecord(ACode);
    if (dm->dsQryBank.Active() && !dm->dsQryBank.IsEmpty()) {
        try {
            fillFromRow();
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
        }
    }
    exec();
}

void TfrmEditBank::CanSave()
{
    if (edtName->text().trimmed().isEmpty())
        Refuse(edtName, QStringLiteral("帐户名称不能为空。"));
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("银行帐号不能为空。"));
    // Written back into the edit, so that save later parses "0" where an empty text would be
    // rejected.
    if (edtInitMoney->text().trimmed().isEmpty())
        edtInitMoney->setText(QStringLiteral("0"));
    // Checked only when adding: during an edit the row being edited would be found under its own
    // unchanged number.
    if (FOpt == otAdd && dm->HaveValue(QStringLiteral("ZlBank"), QStringLiteral("BankCode"), edtCode->text()))
        Refuse(edtCode, QStringLiteral("系统已存在了相同的银行帐户，请输入另外一个。"));
}

bool TfrmEditBank::save(bool append)
{
    // Read once, so a new row gets exactly the same time in InputDate and LastDate.
    const QDateTime now = Clock::now();
    return SaveRow(dm->dsQryBank, append, [&](db::DataSet &ds) {
        db::Money opening;
        const QString text = edtInitMoney->text().trimmed();
        // Parsed before the first setFieldValue, so a bad amount leaves the row's fields
        // untouched. The exception carries a ready message in UTF-8, naming either the range or
        // the invalid text.
        if (!db::Money::parse(text, &opening))
            throw std::invalid_argument((db::Money::isOutOfRange(text)
                                             ? QStringLiteral("“%1”超出范围（±99,999,999,999.9999）。")
                                             : QStringLiteral("“%1”不是有效的金额。"))
                                            .arg(text)
                                            .toStdString());
        ds.setFieldValue(QStringLiteral("BankName"), edtName->text().trimmed());
        ds.setFieldValue(QStringLiteral("BankCode"), edtCode->text().trimmed());
        ds.setFieldValue(QStringLiteral("BankMan"), edtMan->text().trimmed());
        ds.setFieldValue(QStringLiteral("BankAddr"), edtAddr->text().trimmed());
        ds.setFieldValue(QStringLiteral("BankNote"), edtNote->text().trimmed());
        // BankMoney is a separate column that this form does not write; in a new row it is left to
        // the 0 declared in the schema.
        ds.setFieldValue(QStringLiteral("BankInitMoney"), opening.toVariant());
        ds.setFieldValue(QStringLiteral("OperMan"), G.LoginUserName);
        // An edit keeps the original entry time and moves only LastDate forward.
        if (append)
            ds.setFieldValue(QStringLiteral("InputDate"), now);
        ds.setFieldValue(QStringLiteral("LastDate"), now);
    });
}

// The flag given to save decides both whether SaveRow appends a row and whether InputDate is
// written.
bool TfrmEditBank::AddToSave() { return save(true); }
bool TfrmEditBank::EditToSave() { return save(false); }
