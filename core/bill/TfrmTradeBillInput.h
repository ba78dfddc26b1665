#pragma once
#include "core/bill/TfrmBaseBillInput.h"

#include <QSet>

class QComboBox;
class QDateEdit;

// Entry forms of the partner trade bills (orders, receipts, deliveries, returns): partner,
// warehouse, settlement type, totals with the whole-bill discount, barcode entry, keyword
// search, price history and the line recompute. A bill form gives its texts and options.
class TfrmTradeBillInput : public TfrmBaseBillInput {
    Q_OBJECT
public:
    struct Options {
        QString partnerLabel, warehouseLabel;
        enum OrderBox { NoOrderBox, PickedOrder, TypedReference } orderBox = NoOrderBox;
        QString orderLabel;
        bool invoice = false;            // 发票号码 shown and stored (FpCode, IsFp)
        bool deliveryDate = false;       // 交货日期 (ODate)
        QString moneyTypeColumn = QStringLiteral("MoneyType");
        QString fillKind;                // FillSpToGrid kind ("SX", "ST", "JH", "TH")
        QString pickerKind;              // the goods picker's BillType ("SX", "JH")
        bool fillWithWarehouse = false;  // the price lookups get the warehouse, else -1
        QString priceTable;              // the price history's bills
        // Captions of the three modes.
        QString addCaption, editCaption, viewCaption;
        // Refusals; an empty partner text for the goods pick or search needs no partner.
        QString noPartner, noWarehouse, incompleteLines;
        QString pickNoPartner, pickNoWarehouse, searchNoPartner, searchNoWarehouse;
        QString priceNoPartner;
    };

    TfrmTradeBillInput(const BillDef &def, const Options &options, QWidget *parent = nullptr);

    QLineEdit *edtCustomName = nullptr, *edtDBillCode = nullptr, *edtMoney = nullptr, *edtQty = nullptr,
              *edtYhMoney = nullptr, *edtGetPay = nullptr, *edtSn = nullptr;
    QToolButton *btnCustom = nullptr, *btnDBill = nullptr;
    QComboBox *cbbInStock = nullptr, *cbbMoneyType = nullptr;
    QDateEdit *dDate2 = nullptr;

    bool NewBill() override;
    void AddRecord() override;
    void EditRecord(const QString &ABillCode) override;
    void ViewRecord(const QString &ABillCode) override;
    bool CanSave() override;
    bool AddToSave() override;
    bool EditToSave() override;
    bool ShBill() override;

    // Discounted prices and amounts of the lines entered or changed, then the totals.
    void recompute();
    int warehouseId() const;      // the id before ")" in the warehouse box; -1 when none
    QString partnerCode() const;  // the code before ")" in the partner box

    // Goods pick by the button, by the keyword in column 1, by a barcode; price history.
    void btnSelectSPClick();
    void keywordSearch(int row);
    void scanBarcode();
    void btnQueryPriceClick();
    void pickPartner();

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    void enterInGrid() override;
    void resizeEvent(QResizeEvent *event) override;
    // After the common checks: the bill type's own (a stock question ...). False refuses.
    virtual bool checkBeforeSave() { return true; }
    // Marks a line as entered here, so the recompute rewrites its prices and amount.
    void touch(int row);
    void loadStored(const QString &code, TOpType mode);
    const Options &options() const { return m_opt; }
    QString format(const db::Money &m, const QString &mask) const;
    // The whole-bill discount: false (after a warning) when it is not a number.
    bool discountOf(db::Money *out, bool warn) const;

private:
    void chooseGoods(bool prepared);
    void showDiscountNet();

    Options m_opt;
    QSet<int> m_touched;        // line numbers (column 0) entered or changed in this form
    bool m_quiet = false;       // cells written by the form itself
    QVariantMap m_loaded;       // the header as loaded
};

// db::Money a × b rounded once, half to even, to the given places.
db::Money mulRounded(const db::Money &a, const db::Money &b, int places);
