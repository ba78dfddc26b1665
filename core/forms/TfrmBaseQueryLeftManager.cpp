/*
 * Puts a date-range panel to the left of the query page's grid and marks rows red by their IsSH
 * field. The report button has no handler here; a page connects its own and reads the two dates.
 */
#include "core/forms/TfrmBaseQueryLeftManager.h"

#include "core/system/Clock.h"
#include "platform/ui/DBGridEh.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QSplitter>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(QWidget *parent) : TfrmBaseQueryManager(parent)
{
    pgLeft = new QTabWidget(this);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    tsLeft = new QWidget(pgLeft);
    tsLeft->setObjectName(QStringLiteral("tsLeft"));
    pgLeft->addTab(tsLeft, QStringLiteral("查询信息"));
    auto *v = new QVBoxLayout(tsLeft);
    auto *form = new QFormLayout;
    // Read once so both dates come from the same day: on the 17th the range starts out as the 1st
    // to the 17th.
    const QDate today = Clock::today();
    dDate1 = new QDateEdit(QDate(today.year(), today.month(), 1), tsLeft);
    dDate1->setObjectName(QStringLiteral("dDate1"));
    dDate2 = new QDateEdit(today, tsLeft);
    dDate2->setObjectName(QStringLiteral("dDate2"));
    for (QDateEdit *d : {dDate1, dDate2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    form->addRow(QStringLiteral("开始日期 "), dDate1);
    form->addRow(QStringLiteral("结束日期 "), dDate2);
    v->addLayout(form);
    m_filters = new QVBoxLayout;
    v->addLayout(m_filters);
    btnCount = new QPushButton(QStringLiteral("生成报表"), tsLeft);
    btnCount->setObjectName(QStringLiteral("btnCount"));
    v->addWidget(btnCount);
    v->addStretch(1);

    // The base constructor put the grid in the body layout; it is taken out before the splitter
    // becomes its parent, and the splitter then fills its place.
    bodyLayout()->removeWidget(DBGrid);
    splLeft = besidePanel(pgLeft, DBGrid, 269);
    bodyLayout()->addWidget(splLeft, 1);

    DBGrid->setRowColor([this](int row) -> QColor {
        // Looked up at each call, because a page may bind its dataset after this constructor has
        // run.
        db::DataSet *ds = DBGrid->dataSet();
        if (!ds || !ds->HasField(QStringLiteral("IsSH")))
            return {};
        return db::variantToBool(ds->Value(row, ds->FieldIndex(QStringLiteral("IsSH")))) ? QColor() : QColor(Qt::red);
    });
}
