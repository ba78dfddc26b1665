#pragma once
#include "core/forms/TfrmBaseBaseInfoInput.h"

class QLineEdit;

// Entry dialog of a money account over the current row of dsQryBank. The running balance
// BankMoney belongs to finance and is never written here.
class TfrmEditBank : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditBank(QWidget *parent = nullptr);

    bool AddToSave() override;
    bool EditToSave() override;
    void CanSave() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;

    QLineEdit *edtName = nullptr;
    QLineEdit *edtMan = nullptr;
    QLineEdit *edtAddr = nullptr;
    QLineEdit *edtInitMoney = nullptr;
    QLineEdit *edtNote = nullptr;

protected:
    // The opening-balance edit takes digits, ".", "-", backspace, tab and Enter only.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStoredRow() override { fillFromRow(); }
    void fillFromRow();
    bool save(bool append);
};
