#pragma once
#include "core/bill/TfrmBaseBillInput.h"
#include "production/MaterialPosting.h"

class DropDownCombo;
class QToolButton;

// The entry form of material issue and return bills: a person and department taking or
// giving back goods, the warehouse goods are picked from (cbbCK) and the other one, lines of
// the stock layout with their amounts and totals, goods by picker, code search or barcode.
// A bill form gives its traits.
class TfrmMaterialBill : public TfrmBaseBillInput {
    Q_OBJECT
public:
    struct Traits {
        MaterialPosting::Direction dir = MaterialPosting::Issue;
        QString addCaption, editCaption, viewCaption;
        QString personColumn, personLabel, noPerson;     // "LRMan", "领料人", "请选择领料人。"
        QString depotLabel, noDepot;                     // "领料部门", "请选择领料部门。"
        QString ckColumn, ckLabel, noCk;                 // cbbCK: goods are picked from it
        QString otherName, otherColumn, otherLabel, noOther;
        QString pickerKind;                              // the goods picker's BillType
        bool fillWithWarehouse = false;                  // filled lines get cbbCK's id
        bool stockQuestion = false;                      // NoOutStock asks about cbbCK's stock
        QString unsaved;                                 // audit of a bill not saved
        bool auditErrorBox = true;                       // "审核失败。" error, else "提示：" warning
    };
    TfrmMaterialBill(const BillDef &def, const Traits &traits, QWidget *parent = nullptr);

    QLineEdit *edtLRMan = nullptr, *edtSn = nullptr, *edtMoney = nullptr, *edtQty = nullptr;
    QToolButton *btnLRMan = nullptr;
    DropDownCombo *cbbDepot = nullptr, *cbbCK = nullptr, *cbbOther = nullptr;

    const Traits &traits() const { return m_traits; }
    // The id before ")" of a warehouse or department combo; -1 when none is chosen.
    static int idOf(const DropDownCombo *box);

    bool NewBill() override;
    bool CanSave() override;
    bool ShBill() override;
    void AddRecord() override;
    void EditRecord(const QString &ABillCode) override;
    void ViewRecord(const QString &ABillCode) override;

    // Amounts and totals from the lines (strGridClick).
    void recompute();
    void btnSelectSPClick();
    void edtLRManRightButtonClick();
    void edtSnKeyPress();

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    void enterInGrid() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkWarehouse();
    void pickGoods(bool filtered);
    Traits m_traits;
    QWidget *pnlBottom = nullptr;
    bool m_recomputing = false;
};
