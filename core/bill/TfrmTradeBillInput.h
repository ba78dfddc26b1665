#pragma once
#include "core/bill/DropDownCombo.h"
#include "core/bill/TfrmBaseBillInput.h"

class QDateEdit;
class QLineEdit;
class QToolButton;

// Entry forms of trade bills (orders, receipts, deliveries, returns): a partner, a warehouse,
// a settlement type, the totals panel, goods found by keyword, picker or barcode, the line
// recompute (discounted price, amount, totals), price history and, by the bill type, an order
// picked up, an invoice number and a delivery date. A bill form fills in its traits.
class TfrmTradeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    enum class OrderBox { None, Pick, Free };
    struct Traits {
        QString addCaption, editCaption, viewCaption;
        QString partnerLabel = QStringLiteral("供 应  商");
        QString warehouseLabel = QStringLiteral("收货仓库 ");
        QString noPartner = QStringLiteral("请选择供应货。");      // goods and price history
        QString noPartnerSave = QStringLiteral("请选择供应货。");
        QString noPartnerEnter;                 // the keyword search's; empty: noPartner
        QString noWarehouseSave;
        QString noWarehouseEnter, noWarehouseButton;
        QString incompleteLines;
        bool nameBadNumber = false;             // a figure that is no number: its line named, else incompleteLines
        bool partnerFirst = true;               // goods only after a partner is chosen
        bool remarkOpensEditor = true;          // Enter in the remark box opens the first code cell's editor
        QString moneyTypeColumn = QStringLiteral("MoneyType");
        OrderBox orderBox = OrderBox::None;
        int orderFlag = 1;                      // orders picked up: 1 purchase, 2 sales
        QString orderTable = QStringLiteral("CKJHD");
        QString noOrders = QStringLiteral("目前还没有该供应货的采购订单。");
        QString orderWayColumn = QStringLiteral("FKWay");   // the picked order's settlement type
        QString orderNoteColumn = QStringLiteral("JhNote"); // and remark
        QString pickerKind = QStringLiteral("JH");          // the goods picker's BillType
        bool fillWithWarehouse = true;          // price lookups of filled lines get the warehouse
        bool invoice = true;                    // FpCode, IsFp
        bool deliveryDate = false;              // ODate
        bool stockQuestion = false;             // NoOutStock asks about lines above stock
    };

    TfrmTradeBillInput(const BillDef &def, const Traits &traits, QWidget *parent = nullptr);

    QLineEdit *edtCustomName = nullptr, *edtDBillCode = nullptr;
    QLineEdit *edtMoney = nullptr, *edtQty = nullptr, *edtGetPay = nullptr, *edtYhMoney = nullptr;
    QToolButton *btnCustom = nullptr, *btnDBill = nullptr;
    DropDownCombo *cbbInStock = nullptr, *cbbMoneyType = nullptr;
    QDateEdit *dDate2 = nullptr;

    const Traits &traits() const { return m_traits; }
    // The warehouse ID before ")" in cbbInStock; -1 when none is chosen.
    int warehouseId() const;
    // The partner code before ")" in edtCustomName.
    QString partnerCode() const;

    bool NewBill() override;
    bool CanSave() override;

    // Discounted prices, amounts and totals from the lines (strGridClick).
    void recompute();
    void edtCustomNameRightButtonClick();
    void edtDBillCodeRightButtonClick();
    void btnQueryPriceClick();

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    void goodsFilled() override { recompute(); }
    int goodsWarehouseId() const override { return warehouseId(); }
    DropDownCombo *goodsWarehouseBox() const override;
    bool goodsAllowed(bool typed) override;
    int firstFigureColumn() const override;
    // An order's new line shows no received quantity (the goods' note went there).
    void lineFilled(int row) override;
    void resizeEvent(QResizeEvent *event) override;
    // An order's discount another bill took first: the bill was stored with none, and says so.
    void billStored(const BillData &stored) override;

private:
    void showTotals();
    Traits m_traits;
    const LineFields m_col;   // the trade layout's columns by field
    QWidget *pnlTotal = nullptr;
    bool m_recomputing = false;
};
