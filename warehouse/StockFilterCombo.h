#pragma once
#include "platform/db/Query.h"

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

// Refills a combo with one "ID)CKName" text per warehouse, in the order the database gives;
// the warehouse chosen stays chosen, under its name as it stands now.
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

// Makes goods filter combos open the goods picker instead of a list, each taking the field it
// shows from the chosen goods: the code empties on a cancel, the others keep their text.
// Any combo may be null.
void makeGoodsFilters(QWidget *page, StockFilterCombo *code, StockFilterCombo *name, StockFilterCombo *kg,
                      StockFilterCombo *color = nullptr);

namespace db {
class DataSet;
}
// Reopens a page's dataset on a statement and its bound values; on a database error the set
// is left closed and the message returned. A set read in chunks reads its rest on the event
// loop, and a failure there goes to the set's own read-failure handler.
std::optional<QString> reopenOn(db::DataSet &ds, const QString &sql, const db::Binds &binds);
