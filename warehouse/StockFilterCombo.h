#pragma once
#include <QComboBox>
#include <functional>
#include <optional>

// A filter combo of the stock pages: before it drops down it refills its list (warehouses)
// or opens a picker instead of a list (goods).
class StockFilterCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    bool listDrops = true;    // false: only onDropDown runs (a picker)
    void showPopup() override;
};

// Refills a combo with one "ID)CKName" text per warehouse, in the order the database gives.
void fillWarehouseCombo(QComboBox *combo);
// The id before the ")" of a warehouse combo's text; none when empty or not a number.
std::optional<int> warehouseIdOf(const QComboBox *combo);
// Opens the goods picker; returns the chosen goods row's texts (SpCode, SpName, SpKg,
// SpColor) or none when cancelled.
struct PickedGoods {
    QString code, name, kg, color;
};
std::optional<PickedGoods> pickGoods(QWidget *parent);

class QCheckBox;
class QLayout;
// A check box that enables its combo, as the report pages' filters are laid out.
struct FilterRow {
    QCheckBox *box = nullptr;
    StockFilterCombo *combo = nullptr;
    // The trimmed text when ticked; empty otherwise.
    QString value() const;
};
FilterRow addFilterRow(QWidget *parent, QLayout *layout, const char *boxName, const QString &caption,
                       const char *comboName);
