/*
 * Carries an entry dialog through its save: rights, lengths and CanSave are checked, then FOpt
 * selects AddToSave or EditToSave, and success either starts the next record or closes the dialog.
 * SaveRow writes to a dataset shared with the list, so an edit is tied to a held key: onHeldRecord
 * returns the set to that row before the write, and recordChanged settles a conflict after it.
 * Refusals travel as EAbort, which the save flow ends quietly because the user has already been
 * told.
 */
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/text/Common.h"
#include "core/system/Globals.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "core/data/Tdm.h"
#include "core/data/CodeChange.h"
#include "core/system/Dialogs.h"
#include "platform/db/DataSet.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

void Abort() { throw EAbort(); }

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(QWidget *parent) : TfrmBaseInput(parent)
{
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnSaveClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnAddClick);
}

// These defaults write nothing and report success, so a descendant has to override the one for
// each mode it offers.
bool TfrmBaseBaseInfoInput::AddToSave() { return true; }
bool TfrmBaseBaseInfoInput::EditToSave() { return true; }
void TfrmBaseBaseInfoInput::CanSave() {}

void TfrmBaseBaseInfoInput::AddRecord()
{
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    ClearInputs(this);
}

// The base ignores the code and only sets the mode. With edtCode disabled the code cannot be
// retyped during an edit; ChangeCode is the way to alter it.
void TfrmBaseBaseInfoInput::EditRecord(const QString &)
{
    FOpt = otEdit;
    edtCode->setEnabled(false);
    btnAdd->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString &)
{
    SetReadOnly(this);
    FOpt = otView;
    setWindowTitle(QStringLiteral("查看记录"));
}

void TfrmBaseBaseInfoInput::Refuse(QWidget *control, const QString &text)
{
    // The focus moves after the box has closed, and the text is selected so that the next typing
    // replaces it. A null control gives the warning alone.
    ShowWarning(text, QStringLiteral("系统警告"));
    if (control) {
        control->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
    }
    Abort();
}

bool TfrmBaseBaseInfoInput::runCanSave()
{
    // A view asks for no right here; btnSaveClick answers that mode with its own error.
    if (FOpt != otView && !allowedNow(rightsMenu, FOpt == otAdd ? QStringLiteral("btnAdd") : QStringLiteral("btnMod")))
        return false;
    try {
        // The first text too long ends the loop, as Refuse throws. Counting in UCS-4 makes a
        // character outside the basic plane one letter, where QString::size() says two: ten of
        // them pass a limit of 10. Outer spaces do not count.
        for (const Limit &l : m_limits)
            if (l.text().trimmed().toUcs4().size() > l.limit)   // letters, as the column counts them
                Refuse(l.box, QStringLiteral("%1不能超过%2个字符。").arg(l.caption).arg(l.limit));
        CanSave();
        return true;
    } catch (const EAbort &) {
        // EAbort is itself a std::exception, so it must be caught first; otherwise the user would
        // see a second box saying "abort".
        return false;
    } catch (const std::exception &e) {
        // A check that cannot read the database refuses the save and keeps what was typed.
        ShowWarning(QStringLiteral("提示：") + QString::fromUtf8(e.what()), QStringLiteral("系统警告"));
        return false;
    }
}

void TfrmBaseBaseInfoInput::limitLength(QLineEdit *box, const QString &caption, int limit)
{
    // Nothing typed or pasted is cut unseen: a text too long is refused at the save, and kept.
    box->setMaxLength(32767);
    // The text is fetched through the lambda at each save, not now. Spaces used to stretch a
    // caption are dropped for the message: "编 码" becomes "编码".
    m_limits.push_back({box, [box] { return box->text(); }, QString(caption).remove(u' '), limit});
}

void TfrmBaseBaseInfoInput::limitLength(QPlainTextEdit *box, const QString &caption, int limit)
{
    m_limits.push_back({box, [box] { return box->toPlainText(); }, QString(caption).remove(u' '), limit});
}

void TfrmBaseBaseInfoInput::limitLength(std::initializer_list<std::pair<QLineEdit *, QString>> boxes, int limit)
{
    for (const auto &[box, caption] : boxes)
        limitLength(box, caption, limit);
}

void TfrmBaseBaseInfoInput::btnSaveClick()
{
    if (!runCanSave())
        return;
    const QString title = QStringLiteral("错误提示");
    switch (FOpt) {
    case otAdd:
        try {
            // False leaves the dialog open without a word from here; the override is expected to
            // have explained itself.
            if (!AddToSave())
                return;
        } catch (const EAbort &) {
            return;
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("保存失败，错误信息：") + QString::fromUtf8(e.what()), title);
            return;
        }
        ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"), QStringLiteral("友情提示"));
        // Goes through the button's handler, so that the next record also gets its automatic code
        // and starting focus.
        btnAddClick();
        break;
    case otEdit:
        try {
            if (!EditToSave())
                return;
        } catch (const EAbort &) {
            return;
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("修改失败，错误信息：") + QString::fromUtf8(e.what()), title);
            return;
        }
        ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"), QStringLiteral("友情提示"));
        close();
        break;
    case otView:
        ShowError(QStringLiteral("保存失败，不是新增或修改状态。"), title);
        break;
    }
}

void TfrmBaseBaseInfoInput::btnAddClick()
{
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    ClearInputs(this);
    // Focus is set only where the box can take it; a descendant may hide it, and automatic codes
    // disable it.
    if (edtCode->isVisibleTo(this) && edtCode->isEnabled())
        edtCode->setFocus();
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    if (autoCodeOn()) {
        edtCode->setText(autoCode());
        // Null until startNewRecord has run.
        if (m_nameEdit)
            m_nameEdit->setFocus();
    }
}

namespace {
// Ties a dialog, by object name, to its setting and to the arguments for GetAutoCode. The setting
// is a pointer to a member of Globals, so its current value is read at every question.
struct AutoCodeKind {
    const char *form;
    int Globals::*setting;
    const char *table;
    const char *field;
    const char *prefix;
};
const AutoCodeKind AutoCodeKinds[] = {
    {"frmeditsp", &Globals::AutoSpCode, "ZlSpInfo", "SpCode", "S"},
    {"frmeditcustom", &Globals::AutoCusCode, "ZlCustom", "CusCode", "K"},
    {"frmeditemployee", &Globals::AutoEmpCode, "ZlEmployee", "EmpCode", "E"},
};
const AutoCodeKind *autoCodeKind(const QString &formName)
{
    // The object name is lowered before comparing, so the form names in the table must be written
    // in lower case.
    const QString name = formName.toLower();
    for (const auto &k : AutoCodeKinds)
        if (name == QLatin1String(k.form))
            return &k;
    return nullptr;
}
} // namespace

bool TfrmBaseBaseInfoInput::autoCodeOn() const
{
    const AutoCodeKind *k = autoCodeKind(objectName());
    // Only the value 1 switches automatic codes on; a dialog missing from the table has none.
    return k && G.*(k->setting) == 1;
}

QString TfrmBaseBaseInfoInput::autoCode() const
{
    const AutoCodeKind *k = autoCodeKind(objectName());
    if (!k || !dm)
        return {};
    try {
        return dm->GetAutoCode(QString::fromLatin1(k->table), QString::fromLatin1(k->field),
                               QString::fromLatin1(k->prefix));
    } catch (...) {
        // Nothing may escape: btnAddClick and startNewRecord call this outside a try block.
        return {};
    }
}

void TfrmBaseBaseInfoInput::startNewRecord(QWidget *nameEdit)
{
    m_nameEdit = nameEdit;
    edtCode->setFocus();
    if (!autoCodeOn())
        return;
    // The focus leaves the code box before it is disabled, so Qt does not choose the next control
    // by itself.
    nameEdit->setFocus();
    edtCode->setEnabled(false);
    edtCode->setText(autoCode());
}

QString TfrmBaseBaseInfoInput::codeToSave(bool append) const
{
    // An edit keeps the shown code even when automatic codes are on.
    return append && autoCodeOn() ? autoCode() : edtCode->text().trimmed();
}

bool TfrmBaseBaseInfoInput::figureKey(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Delete: case Qt::Key_Backspace:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    const QString t = key->text();
    // Control combinations pass here: Ctrl+C carries the unprintable character 3 as its text.
    if (t.isEmpty() || !t[0].isPrint())
        return true;
    // The range takes ASCII digits only, so a full-width "５" is refused. Each key is judged alone,
    // which says nothing about whether the whole text forms a number.
    return t.size() == 1 && ((t[0] >= u'0' && t[0] <= u'9') || t[0] == u'.' || t[0] == u'-');
}

QString TfrmBaseBaseInfoInput::deletedText() { return QStringLiteral("该资料已被其他用户删除。"); }

QString TfrmBaseBaseInfoInput::changedShownText()
{
    return db::RowChanged().message() + QStringLiteral("\n窗口已改为显示该资料现在的内容，刚才的修改没有保存。");
}

void TfrmBaseBaseInfoInput::holdRecord(const db::DataSet &ds)
{
    m_recordGone = false;
    // Without an update key or a current row the held key stays invalid, and onHeldRecord tries
    // again at the save.
    m_heldKey = ds.updateKey().isEmpty() || ds.RecNo() < 0 ? QVariant() : ds.FieldByName(ds.updateKey());
}

bool TfrmBaseBaseInfoInput::storedElsewhere(db::DataSet &ds)
{
    // Table and key come from the dataset's own settings, never from input.
    db::Query q(*ds.connection(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :key").arg(ds.updateTable(), ds.updateKey()));
    // Asks the table itself, past whatever filter the list's select applies.
    q.bind(QStringLiteral(":key"), m_heldKey).exec();
    return q.next();
}

bool TfrmBaseBaseInfoInput::onHeldRecord(db::DataSet &ds)
{
    // Once found deleted, the record is refused without another query until holdRecord runs again.
    if (m_recordGone) {
        ShowWarning(deletedText(), QStringLiteral("系统警告"));
        return false;
    }
    if (ds.updateKey().isEmpty())
        return true;   // a set that writes nothing back
    // For a dialog that has not called holdRecord, the row current at its first save becomes the
    // held one.
    if (!m_heldKey.isValid())
        holdRecord(ds);
    try {
        if (!ds.Active())
            ds.Open();
        // The list may have moved since the dialog opened. With key 7 held and the list now on 9,
        // this test fails and Locate goes back to 7, so the edit cannot land on 9.
        if (ds.RecNo() >= 0 && ds.FieldByName(ds.updateKey()) == m_heldKey)
            return true;
        if (ds.Locate(ds.updateKey(), m_heldKey))
            return true;
        // Missing from the list can mean deleted or merely outside its select; only the table can
        // tell.
        if (!storedElsewhere(ds)) {
            m_recordGone = true;
            ShowWarning(deletedText(), QStringLiteral("系统警告"));
            return false;
        }
    } catch (const std::exception &e) {
        ShowWarning(QStringLiteral("提示：") + QString::fromUtf8(e.what()), QStringLiteral("系统警告"));
        return false;
    }
    // Stored, but no longer in the list as it is read: it can be opened afresh only.
    ShowWarning(db::RowChanged().message(), QStringLiteral("系统警告"));
    close();
    return false;
}

void TfrmBaseBaseInfoInput::recordChanged(db::DataSet &ds, const QString &message)
{
    // The list is read again, so that the record shows as it now stands, or is known gone.
    try {
        ds.Requery();
        if (ds.Locate(ds.updateKey(), m_heldKey)) {
            // The boxes are refilled before the warning, so the stored values already stand behind
            // it. The held key is unchanged and the next save writes to the same record.
            showStoredRow();
            ShowWarning(changedShownText(), QStringLiteral("系统警告"));
            return;
        }
        if (!storedElsewhere(ds)) {
            m_recordGone = true;
            ShowWarning(deletedText(), QStringLiteral("系统警告"));
            return;
        }
    } catch (const std::exception &e) {
        // The reading failed, so nothing is known about the record: the conflict and the new error
        // are shown together and the dialog stays open.
        ShowWarning(message + QStringLiteral("\n") + QString::fromUtf8(e.what()), QStringLiteral("系统警告"));
        return;
    }
    ShowWarning(message, QStringLiteral("系统警告"));
    close();
}

bool TfrmBaseBaseInfoInput::SaveRow(db::DataSet &ds, bool append, const std::function<void(db::DataSet &)> &fill)
{
    // A new record has no held key to return to, so only edits are checked.
    if (!append && !onHeldRecord(ds))
        return false;
    try {
        if (append)
            ds.Append();
        else
            ds.Edit();
        // An exception from fill is handled like one from Post: the pending row is cancelled.
        fill(ds);
        ds.Post();
        return true;
    } catch (const db::RowChanged &e) {
        // The pending edit must be dropped first, since recordChanged reads the same dataset
        // again.
        ds.Cancel();
        recordChanged(ds, e.message());
        return false;
    } catch (const std::exception &e) {
        ds.Cancel();
        ShowWarning(QStringLiteral("提示：") + QString::fromUtf8(e.what()), QStringLiteral("系统警告"));
        return false;
    }
}

bool TfrmBaseBaseInfoInput::ChangeCode(db::DataSet &ds, const QString &table, const QString &keyField,
                                       const QStringList &columns, const QString &question,
                                       const QString &doneText)
{
    const std::optional<QString> typed =
        Dialogs::input(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"), QString());
    const QString newCode = typed ? typed->trimmed() : QString();
    // Cancel and a blank entry both end here without a message.
    if (newCode.isEmpty())
        return false;
    const QString tip = QStringLiteral("友情提示");
    try {
        // Also refuses the record's own code.
        if (dm->HaveValue(table, keyField, newCode)) {
            ShowWarning(QStringLiteral("系统已存在该编码，请输入另一个。"), QStringLiteral("系统警告"));
            return false;
        }
        if (!question.isEmpty() && !ShowQuestion(question, QStringLiteral("系统询问")))
            return false;
        // The old code is taken from the box, so edtCode must still show the stored code at this
        // point.
        CodeChange::renameEverywhere(dm->ADOCon, columns, edtCode->text().trimmed(), newCode);
    } catch (const std::exception &e) {
        ShowInfo(QStringLiteral("错误：") + QString::fromUtf8(e.what()), tip);
        return false;
    }
    edtCode->setText(newCode);
    // The rename is committed; a list that cannot be read again is the list's own failure.
    try {
        ds.Close();
        ds.Open();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
    // Reached even when the reopening failed: the code has changed, so the caller gets true.
    ShowInfo(doneText, tip);
    close();
    return true;
}
