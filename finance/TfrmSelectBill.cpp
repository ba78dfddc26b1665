/*
 * Lets the user mark outstanding bills and hands the marked rows back as field-to-value maps.
 * FType and FCode must be set before the form is first shown, because that show loads the list;
 * the search button loads it again. Confirming or double-clicking only closes the form, and the
 * choice is then read through markedRows. The rows live in a data set held by dm, so they must be
 * read while that set is open and this form still exists.
 */
#include "finance/TfrmSelectBill.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "finance/Settlement.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectBill::TfrmSelectBill(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSelectBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    btnCheck = new QCheckBox(QStringLiteral("过滤"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    dDate1 = new QDateEdit(this);
    dDate1->setObjectName(QStringLiteral("dDate1"));
    dDate2 = new QDateEdit(this);
    dDate2->setObjectName(QStringLiteral("dDate2"));
    const QDate today = Clock::today();
    const QDate first(today.year(), today.month(), 1);
    for (QDateEdit *d : {dDate1, dDate2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // The dates start disabled to match the unticked filter box, and the toggle handler below
        // keeps them in step with it.
        d->setEnabled(false);
    }
    dDate1->setDate(first);
    // Going to the first of the next month and back one day suits every month length. In February
    // 2024 that is 1 March less a day, so 29 February.
    dDate2->setDate(first.addMonths(1).addDays(-1));
    btnSearch = new QPushButton(QStringLiteral("搜索(&F)"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSelect = new QPushButton(QStringLiteral("确认选择"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    bar->addWidget(btnCheck);
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    bar->addWidget(dDate1);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    bar->addWidget(dDate2);
    bar->addWidget(btnSearch);
    bar->addStretch(1);
    bar->addWidget(btnSelect);
    top->addLayout(bar);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setFontSize(G.FontSize);
    DBGrid->setTitleSort(true);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click marks one row; Ctrl and Shift add to the marks, as in any list.
    DBGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    top->addWidget(DBGrid, 1);
    if (dm) {
        dm->dsQrySelectBill.setConnection(&dm->ADOCon);
        DBGrid->setDataSet(&dm->dsQrySelectBill);
    }
    resize(859, 475 + 40);

    connect(btnCheck, &QCheckBox::toggled, this, [this](bool on) {
        dDate1->setEnabled(on);
        dDate2->setEnabled(on);
    });
    connect(btnSearch, &QPushButton::clicked, this, [this] { ShowBillInfo(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, [this] { btnSelectClick(); });
}

TfrmSelectBill::~TfrmSelectBill()
{
    // The data set belongs to dm and can outlive this form, so the grid is detached before it is
    // destroyed.
    DBGrid->setDataSet(nullptr);
}

void TfrmSelectBill::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // A form can receive several show events. The flag limits the automatic load to the first, so
    // a later show does not reload the list and clear the marks.
    if (!m_shown) {
        m_shown = true;
        ShowBillInfo();
    }
}

void TfrmSelectBill::closeEvent(QCloseEvent *event)
{
    // Saving the column layout is optional, so any exception is swallowed here and the window
    // still closes.
    try {
        if (dm)
            dm->SaveDBGridCol(objectName(), DBGrid);
    } catch (...) {
    }
    TfrmBase::closeEvent(event);
}

void TfrmSelectBill::ShowBillInfo()
{
    if (!dm)
        return;
    db::DataSet &ds = dm->dsQrySelectBill;
    ds.Close();
    // Case and outer spaces do not matter, so " out" counts as OUT. Any other type leaves the set
    // closed, and markedRows then returns nothing.
    const QString type = FType.trimmed().toUpper();
    if (type != QLatin1String("OUT") && type != QLatin1String("IN"))
        return;
    const Settlement::Side side = type == QLatin1String("OUT") ? Settlement::Side::Sales : Settlement::Side::Purchase;
    const bool range = btnCheck->isChecked();
    // With the filter box unticked two null dates are passed, which stand for no date range.
    const Settlement::Statement st = Settlement::outstandingBills(side, FCode, range ? dDate1->date() : QDate(),
                                                                  range ? dDate2->date() : QDate());
    try {
        ds.setCommandText(st.sql);
        ds.clearBinds();
        for (const auto &[name, value] : st.binds)
            ds.bind(name, value);
        ds.Open();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }
    std::vector<DBGridColumn> cols;
    // Columns are built from the fields the query returned, so field name and title are the same
    // text. Money format goes to names containing "金额" and to "应收应付".
    for (const QString &f : ds.FieldNames()) {
        DBGridColumn c{f, f};
        if (f.contains(QStringLiteral("金额")) || f == QStringLiteral("应收应付"))
            c.DisplayFormat = G.MoneySet;
        cols.push_back(c);
    }
    DBGrid->setColumns(cols);
    // The saved layout is applied after setColumns because it adjusts the columns just created. It
    // is stored under the same object name that closeEvent uses.
    dm->GetDBGridCol(objectName(), DBGrid);
    // Nothing is marked until the user marks it.
    DBGrid->clearSelection();
}

void TfrmSelectBill::btnSelectClick()
{
    const db::DataSet *ds = dm ? &dm->dsQrySelectBill : nullptr;
    // With no rows the form stays open after the message. With rows but no marks it closes, and
    // markedRows gives an empty list.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return void(ShowInfo(QStringLiteral("当前没有业务单据信息。"), QStringLiteral("友情提示")));
    close();
}

std::vector<QVariantMap> TfrmSelectBill::markedRows() const
{
    std::vector<QVariantMap> out;
    const db::DataSet *ds = dm ? &dm->dsQrySelectBill : nullptr;
    if (!ds || !ds->Active())
        return out;
    if (!DBGrid->selectionModel())
        return out;
    // Only what is marked: a closed picker with nothing marked places nothing.
    for (const QModelIndex &i : DBGrid->selectionModel()->selectedRows()) {
        // The grid row is used directly as the record number, so the grid and the data set must
        // keep the same row order. Numbers outside the record count are skipped.
        const int row = i.row();
        if (row < 0 || row >= ds->RecordCount())
            continue;
        QVariantMap r;
        for (int c = 0; c < ds->FieldCount(); ++c)
            r.insert(ds->FieldNames()[c], ds->Value(row, c));
        out.push_back(r);
    }
    return out;
}
