#pragma once
#include "core/bill/TfrmStockBillInput.h"

class QToolButton;

// The entry form of material issue and return bills: the stock bill form with the person and
// the department taking or giving back goods. The goods come from cbbCK.
class TfrmMaterialBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    struct Person {
        QString column, label, none;        // "LRMan", "领料人", "请选择领料人。"
        QString depotLabel, noDepot;        // "领料部门", "请选择领料部门。"
    };
    TfrmMaterialBill(const BillDef &def, const Traits &traits, const Person &person, QWidget *parent = nullptr);

    QLineEdit *edtLRMan = nullptr;
    QToolButton *btnLRMan = nullptr;
    DropDownCombo *cbbDepot = nullptr, *cbbCK = nullptr;

    bool NewBill() override;
    void ViewRecord(const QString &ABillCode) override;
    void edtLRManRightButtonClick();

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    bool peopleFilled() override;
    bool headerFilled() override;

private:
    int depotId() const;   // -1: none chosen
    Person m_person;
};
