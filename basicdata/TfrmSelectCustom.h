#pragma once
#include "basicdata/TfrmSelectBase.h"
#include "core/forms/Pickers.h"

// The partner picker "往来单位选择": one active customer or supplier.
class TfrmSelectCustom : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectCustom(QWidget *parent = nullptr);

    // "code)name" of the confirmed partner; empty after cancelling.
    QString GetCusCode() const { return FstrCusCode.trimmed(); }
    db::Money GetysMoney() const { return FYsMoney; }
    db::Money GetyfMoney() const { return FYfMoney; }
    // The confirmed row, for the bill forms.
    const Pickers::Partner &chosen() const { return m_chosen; }

    // Stands on the confirmed row after a confirmation; closed after a cancel.
    db::DataSet &ado_ds;

    QTreeWidget *tvClass = nullptr;
    QLineEdit *edtCustom = nullptr;
    QPushButton *btnAddUnit = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void Confirmed() override;
    void Cancelled() override;

private:
    QString FstrCusCode;
    db::Money FYsMoney;
    db::Money FYfMoney;
    Pickers::Partner m_chosen;
};
