/*
 * Declares the warehouse dialog, which reuses the base's code edit for the name and plugs its
 * checks, filling and saving into the base's overrides.
 */
#pragma once
#include "core/forms/TfrmBaseBaseInfoInput.h"

class QCheckBox;
class QLineEdit;

// "仓库信息编辑": one warehouse of dsQryZlCKInfo's current row; the name is its only key.
class TfrmEditCKInfo : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCKInfo(QWidget *parent = nullptr);

    bool AddToSave() override;
    bool EditToSave() override;
    void CanSave() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void ViewRecord(const QString &ACode) override;

    QLineEdit *edtCKMan = nullptr, *edtLinkman = nullptr, *edtPhone = nullptr, *edtAddr = nullptr,
              *edtNote = nullptr;
    QCheckBox *btnDefault = nullptr;

private:
    // Refills from the current row, which must exist: fillFromRow does not test for it.
    void showStoredRow() override { fillFromRow(); }
    void fillFromRow();
    // append true adds a row, false changes the current one.
    bool save(bool append);
};
