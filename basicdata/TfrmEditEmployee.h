#pragma once
#include "core/forms/TfrmBaseBaseInfoInput.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// An employee of dsQryZlEmployee's current row; bills keep the name, so a code change
// touches ZlEmployee alone.
class TfrmEditEmployee : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditEmployee(QWidget *parent = nullptr);

    bool AddToSave() override;
    bool EditToSave() override;
    void CanSave() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;

    // The code change "...".
    void btn1Click();
    // The department picker of edtClass.

    QLineEdit *edtName = nullptr, *edtIMCode = nullptr, *edtClass = nullptr, *edtPhone = nullptr,
              *edtAddr = nullptr;
    QComboBox *cbbSex = nullptr, *cbbState = nullptr;
    QDateEdit *dDate = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QCheckBox *btnDefault = nullptr;
    QToolButton *btn1 = nullptr;

private:
    void showStoredRow() override { fillFromRow(); }
    bool fillFromRow();
    bool save(bool append);
};
