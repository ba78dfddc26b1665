#pragma once
#include "finance/AccountCombo.h"
#include "core/bill/EntryGrid.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "platform/db/Money.h"


// Entry forms of income and expense bills: fee lines picked by name, one money account, the
// total of the counted lines. The bill description says which of the two.
class TfrmFeeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    struct Traits {
        QString addCaption, editCaption, viewCaption;
        QString remarkLabel;        // "收入说明"
        QString noAccount;          // "请选择收入帐户。"
        QString noteObjectName;     // "edtSRNote"
        QString auditFailed;        // before the reason of a failed audit: "审核失败。"
    };
    TfrmFeeBillInput(const BillDef &def, const Traits &traits, QWidget *parent = nullptr);

    QLineEdit *edtNote = nullptr;      // 摘要说明 (edtSRNote / edtZCNote)
    QLineEdit *edtMoney = nullptr;     // 单据金额, the counted lines' total
    AccountCombo *cbbBank = nullptr;  // 结算帐户, an id-name text with the account number
    QToolButton *btnEmpPick = nullptr;

    bool CanSave() override;
    bool AddToSave() override;
    bool EditToSave() override;
    bool ShBill() override;
    bool NewBill() override;
    void AddRecord() override;
    void EditRecord(const QString &ABillCode) override;
    void ViewRecord(const QString &ABillCode) override;
    // Puts the fee item named AstrSpCode on the current line; a name another line has warns.
    void FillSpToGrid(const QString &AstrSpCode, const QString &AstrBillType, QTableView *gdGrid, int iCK) override;
    // The counted lines' total, each amount rounded to four places (no number counts 0).
    EntryGrid::Total total() const;
    void recount();

protected:
    void goodsFilled() override { recount(); }
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    void pickFee();
    Traits m_traits;
};
