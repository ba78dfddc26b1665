#pragma once
#include "core/bill/BillDef.h"
#include "core/bill/BillPosting.h"
#include "core/bill/EditLock.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "platform/db/Money.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class DropDownCombo;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The header columns of a money account chosen in a dialog.
struct AccountColumns {
    QString id = QStringLiteral("BankID"), name = QStringLiteral("BankName"), code = QStringLiteral("BankCode");
};

// Entry dialogs of single-row bills. The code drawn when a bill is started is the code it is
// stored under; a code stored meanwhile refuses the save. Bills saved audited (opening
// balances) keep the base's save flow; the others save a draft and audit it with "审核(&Y)".
// A bill dialog supplies its boxes: the values it stores and how it shows a stored row.
class TfrmBaseSingleBillInput : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    TfrmBaseSingleBillInput(const BillDef &def, QWidget *parent = nullptr);

    QDateEdit *dDate = nullptr;
    QPushButton *btnSH = nullptr;   // drafts only

    const BillDef &bill() const { return m_def; }
    bool ifSave() const { return FIfSave; }

    // Each shows the dialog modally.
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;
    bool AddToSave() override;
    bool EditToSave() override;
    // The base step of every check: a blank code; in otAdd a code already stored.
    void CanSave() override;

    // The draft flow's "保存(&S)", "新增(&A)" and "审核(&Y)".
    void btnSaveDraftClick();
    void btnAddDraftClick();
    void btnSHClick();

protected:
    virtual QVariantMap headerValues() const = 0;
    virtual void showHeader(const QVariantMap &header) = 0;
    // The dialog's rows below code and date: a caption and its box (and a button). The box and
    // button edit the bill: inert while the dialog shows a saved or viewed bill.
    void addRow(const QString &caption, QWidget *box, QWidget *button = nullptr);
    // Keeps whatever is typed or pasted; with a `limit` (the stored column's size) the save
    // refuses a longer text with "<caption>不能超过<limit>个字符。".
    QLineEdit *textBox(const char *name, const QString &caption, int limit = 0);
    // Read-only; its "..." button puts what pick returns into it (empty: nothing chosen).
    QLineEdit *pickerBox(const char *name, const QString &caption, std::function<QString()> pick);
    // A list refilled each time it drops down; typing is swallowed.
    DropDownCombo *listBox(const char *name, const QString &caption, std::function<QStringList()> items);
    // Money accounts in a list box as "iID)BankName)BankCode", stored as the id and copies of
    // name and number in the header columns.
    static void putAccount(QVariantMap &header, const QString &text, const AccountColumns &cols = {});
    // Shows the stored copies, whatever the account is called now.
    static void showAccount(DropDownCombo *box, const QVariantMap &header, const AccountColumns &cols = {});
    // The account id of a box's text; 0 when none is chosen.
    static int accountId(const QString &text);
    // Takes digits, ".", "-" and the keys that move in or edit the text only, typed, pasted or
    // from an input method.
    QLineEdit *moneyBox(const char *name, const QString &caption);
    // The money box's figure; refused with `empty`, with "<caption>超出范围。" beyond the
    // range, or with `invalid` when it is no number or 0.
    db::Money typedAmount(const QString &empty, const QString &invalid);
    void resizeEvent(QResizeEvent *event) override;
    std::unique_ptr<BillPosting> posting() const;
    bool AuditBill();
    QString autoCode() const override;
    bool autoCodeOn() const override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool FIfSave = false;
    QString m_code;   // the stored bill's code; empty while new
    std::shared_ptr<const BillData> m_loaded;   // the stored bill as shown, for its save
    QWidget *m_newBillFocus = nullptr;   // where "新增(&A)" puts the focus; none: the code box

private:
    bool store(bool add);
    void load(const QString &code);
    void refreshList();
    BillDef m_def;
    EditLock m_edits;
    QWidget *m_money = nullptr;
    QString m_moneyCaption;
    int m_rows = 2;
};

// Reads a money box: false (the value 0) when the text is not a number.
bool moneyText(const QString &text, db::Money *out);
