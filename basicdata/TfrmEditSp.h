#pragma once
#include "core/forms/TfrmBaseBaseInfoInput.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Goods entry dialog: adds, changes and shows one goods item on the current row of
// dm->dsQrySp, and changes a goods code everywhere it is used.
class TfrmEditSp : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditSp(QWidget *parent = nullptr);

    bool AddToSave() override;
    bool EditToSave() override;
    void CanSave() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;

    // Fills the controls from the current row and sets the mode without showing the dialog
    // (the three operations above do this, then show it modally).
    void prepare(TOpType mode);

    // "编码修改".
    void btn1Click();
    void edtClassRightButtonClick();
    // The lookup lists: a chosen name replaces the box's text; none chosen leaves it.
    void edtKgRightButtonClick();
    void edtDWRightButtonClick();
    void cbbColorRightButtonClick();
    void cbbPinpaiRightButtonClick();

    QLineEdit *edtName = nullptr, *edtKg = nullptr, *edtDW = nullptr, *edtClass = nullptr;
    QLineEdit *edtPrices = nullptr, *edtOutPrice = nullptr, *edtLow = nullptr, *edtHi = nullptr;
    QLineEdit *edtSN = nullptr, *edtRemark = nullptr, *edtIMCode = nullptr;
    QComboBox *cbbColor = nullptr, *cbbPinpai = nullptr, *cbbState = nullptr;
    QPushButton *btn1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkInputs();
    void showStoredRow() override { fillFromRow(); }
    void fillFromRow();
    // The row's columns from the controls; false after the warning on a box that holds no
    // number (nothing is written then).
    bool fillRow(bool append);
};
