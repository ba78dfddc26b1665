/*
 * Declares the partner dialog. Its boxes are public members because the field table in the source
 * file addresses them through pointers to members from outside the class.
 */
#pragma once
#include "core/forms/TfrmBaseBaseInfoInput.h"

class QComboBox;
class QLineEdit;
class QToolButton;

// A partner (customer or supplier) of dsQryZlCustom's current row, and the change of its
// code everywhere it is used.
class TfrmEditCustom : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCustom(QWidget *parent = nullptr);

    bool AddToSave() override;
    bool EditToSave() override;
    void CanSave() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;

    // Changes the partner's code; does nothing unless the dialog is in edit mode.
    void btn1Click();

    QLineEdit *edtName = nullptr, *edtMan = nullptr, *edtPhone = nullptr, *edtAddr = nullptr, *edtFax = nullptr,
              *edtEmail = nullptr, *edtUrl = nullptr, *edtBank = nullptr, *edtAcc = nullptr, *edtTax = nullptr,
              *edtRemark = nullptr, *edtClass = nullptr, *edtJK = nullptr, *edtIMCode = nullptr;
    QComboBox *cbbState = nullptr;
    QToolButton *btn1 = nullptr;

private:
    // The result can be ignored here: without a row the boxes simply stay as they are.
    void showStoredRow() override { fillFromRow(); }
    // False means no current row, and the callers then do not open the dialog.
    bool fillFromRow();
    // append true adds a row, false changes the current one.
    bool save(bool append);
};
