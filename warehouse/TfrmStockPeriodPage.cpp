/*
 * Holds what the period reports share: the starting period, the link from data set to grid, and
 * the common part of the filter. A derived page sets its grid columns and then calls showReport;
 * openList and the count button later call its RefreshRecord, which starts from filterOf.
 */
#include "warehouse/TfrmStockPeriodPage.h"

#include "core/data/Tdm.h"
#include "core/system/Clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

TfrmStockPeriodPage::TfrmStockPeriodPage(QWidget *parent, const QString &module)
    : TfrmBaseQueryLeftManager(parent), m_module(module)
{
    // The period runs over the whole current month, days to come included: in February of a leap
    // year, from the 1st to the 29th.
    const QDate today = Clock::today();
    dDate1->setDate(QDate(today.year(), today.month(), 1));
    dDate2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
}

DBGridColumn TfrmStockPeriodPage::column(const QString &field, int width, const QString &mask)
{
    return gridColumn(field, field, width, mask);
}

TfrmStockPeriodPage::~TfrmStockPeriodPage() = default;

void TfrmStockPeriodPage::showReport(db::DataSet *ds)
{
    guardReport(ds, [this](const QString &reason) { showFailure(reason); });
    DBGrid->setFooterVisible(true);
    DBGrid->setRowColor({});
    DBGrid->setDataSet(ds);
    // Each call adds another connection, so a page calls showReport once; a second call would load
    // the report twice per click.
    connect(btnCount, &QPushButton::clicked, this, [this] { RefreshRecord(); });
}

StockMovement::Filter TfrmStockPeriodPage::filterOf(const FilterRow &code, const FilterRow &name, const FilterRow &kg,
                                                   const FilterRow &warehouse) const
{
    StockMovement::Filter f;
    f.first = dDate1->date();
    f.last = dDate2->date();
    f.spCode = code.value();
    f.spName = name.value();
    f.spKg = kg.value();
    // An unticked box leaves the filter's warehouse at its default, whatever the combo still
    // shows.
    if (warehouse.box->isChecked())
        f.warehouse = warehouseIdOf(warehouse.combo);
    return f;
}

void TfrmStockPeriodPage::openList()
{
    dm->ModuleIfTrue(m_module, this);
    RefreshRecord();
}
