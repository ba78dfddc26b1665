#pragma once
#include "core/forms/FormTypes.h"
#include "core/forms/TfrmBaseInput.h"

#include <QVariant>

class QPlainTextEdit;

#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QLineEdit;

namespace db {
class DataSet;
}

// A silent abort: CanSave throws it (through Abort()) after its warning to end the save
// without a further message.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "abort"; }
};
[[noreturn]] void Abort();

// Master-data and single-row money entry dialogs: three modes, the save flow (continue after
// adding, close after changing) and automatic codes for new goods, partners and employees.
class TfrmBaseBaseInfoInput : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(QWidget *parent = nullptr);

    // The opener prepares the dialog with one of these; the descendants show it modally.
    // AddToSave/EditToSave: true on success; throw with a message (the base shows it) or
    // return false (the base stays silent).
    virtual bool AddToSave();
    virtual bool EditToSave();
    // Checks the inputs: on a problem a warning (title "系统警告"), the focus, then Abort().
    virtual void CanSave();
    virtual void AddRecord();
    virtual void EditRecord(const QString &ACode);
    virtual void ViewRecord(const QString &ACode);

    TOpType FOpt = otAdd;
    // The menu item of the list page whose rights govern the dialog; set by the opener. A
    // save asks its "新增" or "修改" right as it runs.
    QString rightsMenu;

    // A record's refusals when another workstation removed or changed it meanwhile (the
    // operator dialog says the same).
    static QString deletedText();
    static QString changedShownText();

    // "保存(&S)" and "新增(&A)"; public so that openers and tests can run them.
    void btnSaveClick();
    void btnAddClick();

protected:
    // A key a figure box lets act: a digit, ".", "-", and the keys that move in or edit the
    // text (arrows, Home, End, Delete, Backspace, Tab, Enter) or have no text of their own.
    static bool figureKey(const QKeyEvent *key);
    // The automatic code for a new record of this dialog kind, when its setting is on; the
    // empty text when the dialog has none or the code cannot be made.
    virtual QString autoCode() const;
    virtual bool autoCodeOn() const;
    // A new record starts in the code, or, with an automatic code, in nameEdit with the code
    // filled in and fixed.
    void startNewRecord(QWidget *nameEdit);
    QWidget *m_nameEdit = nullptr;   // where a new record with an automatic code starts
    // The code a save writes: the one shown, or for a new record with an automatic code one
    // taken afresh, since another workstation may have taken the one shown. Empty when it
    // cannot be made (the failure is reported where the code is made).
    QString codeToSave(bool append) const;
    // Writes the current row (append: a new one) of a shared dataset: fill sets the fields,
    // then the row is posted. A failure cancels the pending row, shows "提示：" and the
    // reason (title "系统警告") and returns false.
    // An edit writes the record it opened on and no other: its key, taken by holdRecord from
    // the list's current row when the dialog opens for a change, holds for the dialog's life.
    // Removed elsewhere, it is refused as such at every press; changed elsewhere, the boxes
    // show it as it now stands (showStoredRow) before it can be saved again.
    bool SaveRow(db::DataSet &ds, bool append, const std::function<void(db::DataSet &)> &fill);
    void holdRecord(const db::DataSet &ds);
    // Fills the boxes from the list's current row.
    virtual void showStoredRow() {}
    // "编码修改" of the code shown in edtCode: asks for the new code, refuses one that
    // table.keyField already holds, asks the question (none when empty), renames the code in
    // every table holding one of the columns (CodeChange) in one transaction, reopens the
    // list's dataset, says doneText and closes. A failure changes nothing and leaves the
    // dialog open. True when the code changed.
    bool ChangeCode(db::DataSet &ds, const QString &table, const QString &keyField, const QStringList &columns,
                    const QString &question, const QString &doneText);
    // Runs CanSave after the rights and the boxes' lengths: false after a refusal, or after a
    // warning when a check cannot be made.
    bool runCanSave();
    // A box whose stored column holds `limit` characters: it keeps whatever is typed or pasted,
    // and the save refuses a longer text with "<caption>不能超过<limit>个字符。", the focus on
    // the box.
    void limitLength(QLineEdit *box, const QString &caption, int limit);
    void limitLength(QPlainTextEdit *box, const QString &caption, int limit);
    // Boxes and their captions, each held to the same size.
    void limitLength(std::initializer_list<std::pair<QLineEdit *, QString>> boxes, int limit);
    // A warning on a control: the text, the control focused, the save abandoned.
    [[noreturn]] void Refuse(QWidget *control, const QString &text);

private:
    struct Limit {
        QWidget *box;
        std::function<QString()> text;
        QString caption;
        int limit;
    };
    std::vector<Limit> m_limits;
    QVariant m_heldKey;
    bool m_recordGone = false;
    // Makes the held record the list's current row: false after saying why it cannot be.
    bool onHeldRecord(db::DataSet &ds);
    bool storedElsewhere(db::DataSet &ds);
    void recordChanged(db::DataSet &ds, const QString &message);
};
