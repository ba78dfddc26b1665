#pragma once
#include "core/forms/TfrmBaseQueryNotLeftManager.h"
#include "platform/db/Connection.h"
#include "warehouse/StockTools.h"

#include <QColor>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class StockFilterCombo;

// "查看商品库存": the stock rows with quantity, unit cost and value, filtered by goods
// category, warehouse or a search; rows coloured by a typed threshold and the goods' limits;
// the cost corrections, the recount and the deletion of an unused row.
class TfrmViewStock : public TfrmBaseQueryNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmViewStock(QWidget *parent = nullptr);

    // One load's filter; every value bound.
    struct StockFilter {
        std::vector<int> classIds;           // goods categories; empty: any
        std::optional<int> warehouse;
        QString column;                      // search column from the fixed list; empty: all seven
        QString text;                        // search text; empty: no search
        bool exact = false;
    };
    void LoadStock(const StockFilter &filter);
    void PrintRecord() override;
    void RefreshRecord() override;

    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *N6 = nullptr;
    QWidget *Panel2 = nullptr;
    StockFilterCombo *cbbStock = nullptr;
    QComboBox *cbbField = nullptr;
    QLineEdit *edtKey = nullptr, *edtCount = nullptr;
    QCheckBox *cbxLike = nullptr, *btnCheckCount = nullptr;
    QPushButton *btnSearch = nullptr;
    QTreeWidget *tvSpClass = nullptr;

    void btnSearchClick();
    void cbbStockChange();
    void tvSpClassChange();
    void ToolButton1Click();
    void ToolButton3Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N5Click();
    void N6Click();
    // Colour of a listed row by the threshold and the goods' limits; invalid: the default.
    QColor rowColor(int row) const;

protected:
    void openList() override;

private:
    bool canUse(const char *control) const;
    // The warehouse box shows the chosen warehouse (kept by id) under its name as stored now.
    void showWarehouseChoice();
    std::optional<StockTools::RowKey> currentRow() const;
    std::vector<StockTools::RowKey> listedRows() const;
    // The cost corrections' common steps: the right and a listed row (else none, told), then
    // the change run with its failure told.
    std::optional<StockTools::RowKey> correctionRow();
    // A failure is "修改成本失败。" + the reason, or with `ownMessage` the reason alone (the
    // last-purchase corrections).
    void runCorrection(const std::function<void()> &change, bool ownMessage = false);
    bool m_redWarning = false;
    bool m_filled = false;
};
