#pragma once
#include "production/TfrmProductBill.h"

#include <vector>

class QLabel;
class TfrmSelectBOM;

// "商品组装单": parts, each from a warehouse of its own, assembled into a product. The bill
// may be filled from a bill of materials, whose part quantities then follow the quantity
// assembled.
class TfrmSPZZBill : public TfrmProductBill {
    Q_OBJECT
public:
    explicit TfrmSPZZBill(QWidget *parent = nullptr);

    QLabel *Label6 = nullptr;   // "从BOM配料单中选择"

    bool NewBill() override;
    void EditRecord(const QString &ABillCode) override;
    void ViewRecord(const QString &ABillCode) override;
    // The BOM picker, then its product and lines into the bill.
    void fillFromBom();
    // Takes a chosen BOM from the picker (its current row and lines).
    void takeBom(TfrmSelectBOM &picker);
    // Lines whose part is on the chosen BOM: its quantity × assembled / the BOM's quantity.
    void rescale();

    // A BOM line's quantity for an assembled quantity: exact on four places, rounded once,
    // half to even; a BOM for 0 gives the line's own quantity.
    static db::Money scaled(db::Money lineQty, db::Money assembled, db::Money bomQty);

protected:
    void productEdited() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct BomLine {
        QString code;
        db::Money qty;
    };
    bool m_haveBom = false;
    db::Money m_bomQty;
    std::vector<BomLine> m_bomLines;
};
