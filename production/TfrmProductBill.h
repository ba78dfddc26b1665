#pragma once
#include "core/bill/TfrmBaseBillInput.h"
#include "production/ProductPosting.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TFieldComboBox;

// The entry form of a bill with a product in its header (assembly, disassembly): the
// product's warehouse, the product picked from the goods, its quantity × price → amount, and
// parts lines each with a warehouse of its own.
class TfrmProductBill : public TfrmBaseBillInput {
    Q_OBJECT
public:
    struct Texts {
        QString warehouse;       // "收货仓库"
        QString product;         // "组装货品"
        QString quantity;        // "组装数量"
        QString productNote, linesNote;
        QString pickWithoutWarehouse;   // "请选择收货仓。"
        QString noWarehouse, noProduct, noQuantity, noPrice;
        QString newCaption, editCaption, viewCaption;
    };
    TfrmProductBill(const BillDef &def, ProductPosting::Direction dir, const Texts &texts, QWidget *parent = nullptr);

    TFieldComboBox *cbbInStock = nullptr;
    QLineEdit *edtSpName = nullptr, *edtSpCode = nullptr, *edtSpKg = nullptr, *edtSpDW = nullptr,
              *edtSpColor = nullptr, *edtSpQty = nullptr, *edtSpPrice = nullptr;
    QToolButton *btnSpName = nullptr;
    QLabel *lbProductNote = nullptr, *lbLinesNote = nullptr;

    bool NewBill() override;
    void ViewRecord(const QString &ABillCode) override;
    bool CanSave() override;
    bool AddToSave() override;
    bool EditToSave() override;
    bool ShBill() override;

    // The warehouse id of the header's combo; 0 when none is chosen.
    int productWarehouse() const;
    // Picks the product, or parts into the lines (the goods picker).
    void pickProduct();
    void pickParts();
    // Amount of each line with code, quantity and price from the two.
    void recomputeAmounts();
    void recomputeRow(int row);

protected:
    QVariantMap headerValues() const override;
    void showHeader(const QVariantMap &header) override;
    void resizeEvent(QResizeEvent *event) override;
    void lineFilled(int row) override { recomputeRow(row); }
    // The product quantity or price was typed: the amount follows.
    virtual void productEdited();
    // The grid column of a line field.
    int col(const char *field) const { return column(QString::fromLatin1(field)); }
    bool warehouseListed(const QString &idName) const;

    ProductPosting::Direction m_dir;
    Texts m_texts;
    QWidget *pnlProduct = nullptr;
};
