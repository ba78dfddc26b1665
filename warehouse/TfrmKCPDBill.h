#pragma once
#include "core/bill/TfrmStockBillInput.h"

// 库存盘点单 entry form: for one warehouse, the counted quantity of each goods item beside
// the book quantity of its stock row, and their difference. Only goods with a stock row in
// the counted warehouse are taken, each once.
class TfrmKCPDBill : public TfrmStockBillInput {
    Q_OBJECT
public:
    explicit TfrmKCPDBill(QWidget *parent = nullptr);

    void FillSpToGrid(const QString &AstrSpCode, const QString &AstrBillType, QTableView *gdGrid, int iCK) override;
    // The goods items into lines, each with the book quantity of the counted warehouse.
    void fillCounted(const std::vector<QString> &codes);
    // Differences (counted - book) of the lines.
    void recompute() override;

protected:
    void warehouseChosen(int box) override;
    bool warehouseMayChange(int box) override;

private:
    // The goods texts and book quantity of the item in the counted warehouse; false without a row.
    bool bookRow(const QString &code, QVariantMap &out) const;
    void putLine(int row, const QVariantMap &goods);
    bool m_recomputing = false;
};
