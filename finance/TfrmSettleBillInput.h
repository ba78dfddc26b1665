#pragma once
#include "finance/AccountCombo.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "finance/Settlement.h"

class QCheckBox;

// Entry forms of sales receipts and purchase payments: a partner, the money account, the
// advance balance and whether to settle from it, and one line per settled bill, picked from
// the partner's outstanding bills; the total is the sum of what each line settles now.
class TfrmSettleBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    // The texts and names that tell a receipt form from a payment form.
    struct Traits {
        QString addCaption, editCaption, viewCaption;
        QString partnerLabel, advanceLabel, advanceBox, totalLabel;
        QString noAccount, noPartnerSave, noPartnerPick, advanceTooLow, notFound;
        bool auditErrorBox = true;   // a failed audit: the error box; else the warning "提示："
    };

    TfrmSettleBillInput(const BillDef &def, Settlement::Side side, const Traits &traits, QWidget *parent = nullptr);

    QLineEdit *edtCustomName = nullptr, *edtYs = nullptr, *edtMoney = nullptr;
    QToolButton *btnCustom = nullptr;
    AccountCombo *cbbBank = nullptr;
    QCheckBox *btnYsMoney = nullptr;

    Settlement::Side side() const { return m_side; }
    QString partnerCode() const;

    bool NewBill() override;
    bool CanSave() override;
    bool AddToSave() override;
    bool EditToSave() override;
    bool ShBill() override;
    void AddRecord() override;
    void EditRecord(const QString &ABillCode) override;
    void ViewRecord(const QString &ABillCode) override;

    void edtCustomNameRightButtonClick();
    void btnSelectSPClick();
    // The total of the complete lines into edtMoney.
    void recompute();
    // The exact sum of what the complete lines settle now.
    db::Money linesTotal() const;
    // The partner's advance balance as stored now.
    db::Money storedAdvance() const;

protected:
    void goodsFilled() override { recompute(); }
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool open(const QString &code);
    bool reportSaveFailure(bool saved);
    Settlement::Side m_side;
    Traits m_traits;
    struct {
        int code = 0, type = 0, bill = 0, due = 0, done = 0, open = 0, now = 0;
    } m_col;   // grid columns by line field
};
