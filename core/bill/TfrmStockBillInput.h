#pragma once
#include "core/bill/DropDownCombo.h"
#include "core/bill/TfrmBaseBillInput.h"

#include <vector>

class QLineEdit;
class QToolButton;

// Entry forms of stock and material bills on the stock line layout: one or two warehouse
// boxes (chosen from the list only, typed keys dropped), goods found by picker, keyword or barcode once the goods
// warehouse is chosen, an in/out type from its lookup list, the summary and remark boxes that
// Enter leads through into the grid, quantity x price -> amount with the totals, and the
// stock question of NoOutStock, as the description's `stockForm` says.
class TfrmStockBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    using WarehouseBox = StockForm::WarehouseBox;
    using Traits = StockForm;

    // The form its description's `stockForm` gives.
    explicit TfrmStockBillInput(const BillDef &def, QWidget *parent = nullptr);
    TfrmStockBillInput(const BillDef &def, const Traits &traits, QWidget *parent = nullptr);

    QLineEdit *edtNote = nullptr, *edtMoney = nullptr, *edtQty = nullptr;
    QLineEdit *edtInOutType = nullptr;          // named by the traits (cbbRKType, cbbcktype)
    QToolButton *btnInOutType = nullptr;
    std::vector<DropDownCombo *> warehouseBoxes;

    const Traits &traits() const { return m_traits; }
    // The warehouse ID before ")" of the i-th box; -1 when none is chosen.
    int warehouseId(int box) const;
    int goodsWarehouse() const { return warehouseId(m_traits.goodsBox); }
    // Puts a warehouse's id-name text into the i-th box.
    void showWarehouse(int box, const QString &idName);

    bool NewBill() override;
    bool CanSave() override;
    bool ShBill() override;
    void ViewRecord(const QString &ABillCode) override;

    // Amounts (quantity x price rounded once to the money mask) and totals (strGridClick).
    virtual void recompute();
    void btnInOutTypeClick();

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    void goodsFilled() override { recompute(); }
    int goodsWarehouseId() const override { return goodsWarehouse(); }
    DropDownCombo *goodsWarehouseBox() const override;
    void resizeEvent(QResizeEvent *event) override;
    // The box takes its choice from its list only, and none while a stored bill is shown.
    void listOnly(DropDownCombo *box);
    // The save's refusal of an empty box: the warning, then its list drops down.
    bool refuseBox(const QString &text, DropDownCombo *box);
    // The save's checks of a form's own header boxes: after the handler's, and after the
    // warehouses' and type's.
    virtual bool peopleFilled() { return true; }
    virtual bool headerFilled() { return true; }
    // The user chose another warehouse in the i-th box.
    virtual void warehouseChosen(int box);
    // Whether the i-th box may take another warehouse now (a form asks first); false puts
    // the warehouse before back.
    virtual bool warehouseMayChange(int box);

private:
    Traits m_traits;
    QWidget *pnlTotal = nullptr;
    std::vector<QString> m_chosen;   // each box's warehouse as last shown or chosen
    void boxActivated(int box);
    bool m_recomputing = false;
};
