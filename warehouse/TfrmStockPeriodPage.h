#pragma once
#include "core/bill/StockMovement.h"
#include "core/forms/TfrmBaseQueryLeftManager.h"
#include "platform/ui/DBGridEh.h"
#include "warehouse/StockFilterCombo.h"

#include <QString>

namespace db {
class DataSet;
}

// The stock movement reports over a period: this month's period to start with, the grid with
// its total row, "生成报表" and the first show reloading the report, whose rights are those of
// the menu item `module`.
class TfrmStockPeriodPage : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    TfrmStockPeriodPage(QWidget *parent, const QString &module);
    ~TfrmStockPeriodPage() override;

protected:
    // A report column titled by its field.
    static DBGridColumn column(const QString &field, int width, const QString &mask = {});
    // The grid, its columns set, shows the data set with its footer and uncoloured rows; a
    // failure while the set's rest is read leaves no report of the rows read before it.
    void showReport(db::DataSet *ds);
    // Tells a failure to make the report, in the page's words.
    virtual void showFailure(const QString &reason) = 0;
    // The report's period with the goods filters and, where ticked, the warehouse.
    StockMovement::Filter filterOf(const FilterRow &code, const FilterRow &name, const FilterRow &kg,
                                   const FilterRow &warehouse) const;
    void openList() override;

private:
    QString m_module;
};
