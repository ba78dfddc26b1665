/*
 * Builds a bill list page: a search panel on the left, the bills beside it and the current bill's
 * lines below them. The panel's controls write period, field, text and audit state into FSearchObj
 * and then call search(); SearchRecord turns such criteria into a WHERE clause and reopens the
 * bill type's dataset. A listener on that dataset calls refreshDetail, so the lines follow the
 * current row. Bills passed to showAdded are listed even when the search excludes them, and
 * m_added remembers their codes for reload. setBill has to come first, since dataset, search
 * fields and lines table come from the bill description.
 */
#include "core/bill/TfrmBaseDataLeftManager.h"

#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Clock.h"
#include "core/text/Common.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// FSearchObj keeps its dates as text, written and parsed back with this one pattern.
const QString DayFormat = QStringLiteral("yyyy-MM-dd");
}

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(QWidget *parent) : TfrmBaseDataManager(parent)
{
    pgLeft = new QTabWidget(this);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    stLeft = new QWidget(pgLeft);
    stLeft->setObjectName(QStringLiteral("stLeft"));
    pgLeft->addTab(stLeft, QStringLiteral("查询信息"));
    auto *left = new QVBoxLayout(stLeft);

    auto *lists = new QHBoxLayout;
    lsbYear = new QListWidget(stLeft);
    lsbYear->setObjectName(QStringLiteral("lsbYear"));
    // Clicks are told apart by these texts, but the constructor and RefreshRecord select 今年 by its
    // row, 4, so a change of text or order must be followed there.
    lsbYear->addItems({QStringLiteral("上一年"), QStringLiteral("下一年"), QStringLiteral("前年"),
                       QStringLiteral("去年"), QStringLiteral("今年")});
    lsbMonth = new QListWidget(stLeft);
    lsbMonth->setObjectName(QStringLiteral("lsbMonth"));
    // lsbMonthClick goes by row: 0 to 11 are the months (row 4 is May), then 12 the year, 13 its
    // first half and 14 its second.
    for (int m = 1; m <= 12; ++m)
        lsbMonth->addItem(QStringLiteral("%1月份").arg(m));
    lsbMonth->addItems({QStringLiteral("全年"), QStringLiteral("上半年"), QStringLiteral("下半年")});
    lists->addWidget(lsbYear);
    lists->addWidget(lsbMonth);
    left->addLayout(lists, 1);

    auto *form = new QFormLayout;
    dt1 = new QDateEdit(stLeft);
    dt1->setObjectName(QStringLiteral("dt1"));
    dt2 = new QDateEdit(stLeft);
    dt2->setObjectName(QStringLiteral("dt2"));
    for (QDateEdit *d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(DayFormat);
    }
    cbbField = new TFieldComboBox(stLeft);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    edtKey = new QLineEdit(stLeft);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    form->addRow(QStringLiteral("开始日期 "), dt1);
    form->addRow(QStringLiteral("结束日期"), dt2);
    form->addRow(QStringLiteral("查询字段 "), cbbField);
    form->addRow(QStringLiteral("查询内容"), edtKey);
    left->addLayout(form);
    auto *row = new QHBoxLayout;
    cbxLike = new QCheckBox(QStringLiteral("确精查询"), stLeft);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), stLeft);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    row->addWidget(cbxLike);
    row->addWidget(btnSearch);
    left->addLayout(row);
    gbOption = new QGroupBox(QStringLiteral("选项"), stLeft);
    auto *opts = new QVBoxLayout(gbOption);
    btnShed = new QRadioButton(QStringLiteral("查看已审核单据"), gbOption);
    btnShed->setObjectName(QStringLiteral("btnShed"));
    btnNotSh = new QRadioButton(QStringLiteral("查看未审核单据"), gbOption);
    btnNotSh->setObjectName(QStringLiteral("btnNotSh"));
    btnAll = new QRadioButton(QStringLiteral("查看全部单据"), gbOption);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    // Checked before the toggled handlers are connected, so building the page starts no search.
    btnAll->setChecked(true);
    for (QRadioButton *b : {btnShed, btnNotSh, btnAll})
        opts->addWidget(b);
    left->addWidget(gbOption);

    // The list moves into a splitter beside the panel, the lines grid below it. Both
    // splitters move; a resize of the page goes to the list, so each stays where it was left.
    bodyLayout()->removeWidget(DBGridMain);
    DBGridDetail = new DBGridEh(this);
    DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
    ado.setConnection(dm ? &dm->ADOCon : nullptr);
    DBGridDetail->setDataSet(&ado);
    splDetail = new QSplitter(Qt::Vertical, this);
    splDetail->setObjectName(QStringLiteral("splDetail"));
    splDetail->addWidget(DBGridMain);
    splDetail->addWidget(DBGridDetail);
    splLeft = besidePanel(pgLeft, splDetail, 237);
    bodyLayout()->addWidget(splLeft, 1);
    splDetail->setStretchFactor(0, 1);
    splDetail->setStretchFactor(1, 0);
    splDetail->setCollapsible(1, false);
    splDetail->setSizes({600, 156});

    // Selecting rows in code emits no itemClicked: the lists merely show the period set here, and
    // no search runs until openList or the user asks for one.
    thisMonth();
    lsbYear->setCurrentRow(4);
    lsbMonth->setCurrentRow(Clock::today().month() - 1);

    connect(lsbYear, &QListWidget::itemClicked, this, [this] { lsbYearClick(); });
    connect(lsbMonth, &QListWidget::itemClicked, this, [this] { lsbMonthClick(); });
    lsbYear->installEventFilter(this);
    lsbMonth->installEventFilter(this);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    // On becoming checked, however that happens: a click, a key or a screen reader's toggle.
    const std::pair<QRadioButton *, TBillState> states[] = {{btnShed, bsComfir}, {btnNotSh, bsCancel}, {btnAll, bsAll}};
    // A change of choice toggles one button off and another on; acting on the latter alone gives
    // one search per change.
    for (const auto &[radio, state] : states)
        connect(radio, &QRadioButton::toggled, this, [this, state](bool on) {
            if (on) {
                FSearchObj.FBs = state;
                search();
            }
        });
    connect(cbbField, &TFieldComboBox::aboutToDropDown, this, [this] {
        // FillComboBoxField only appends, so without this each drop-down would list the fields
        // once more.
        cbbField->clear();
        FillComboBoxField();
    });
}

TfrmBaseDataLeftManager::~TfrmBaseDataLeftManager()
{
    // The callback captures this page; left registered, a dataset that lives on would call into a
    // destroyed object.
    if (m_listener && bill().dataSet)
        bill().dataSet->removeListener(m_listener);
    // The grid outlives this member dataset by a moment: it lets go of it first.
    DBGridDetail->setDataSet(nullptr);
}

void TfrmBaseDataLeftManager::setBill(const BillDef &def)
{
    // Done before the base takes the new description, because afterwards bill() no longer leads to
    // the old dataset.
    if (m_listener && bill().dataSet)
        bill().dataSet->removeListener(m_listener);
    TfrmBaseDataManager::setBill(def);
    // The lines grid follows the current bill.
    if (def.dataSet)
        m_listener = def.dataSet->addListener([this](const db::DataSetChange &c) {
            // Notices sent before a change are skipped: refreshDetail reads the current row, which
            // has not moved yet.
            if (!c.before && (c.kind == db::DataSetChange::CurrentChanged || c.kind == db::DataSetChange::Reset))
                refreshDetail();
        });
    if (!def.detailColumns.empty())
        DBGridDetail->setColumns(def.detailColumns);
    FillComboBoxField();
}

void TfrmBaseDataLeftManager::openList() { search(); }

// The fresh TSearchObj drops the earlier field, text and state, so it has to precede setPeriod,
// which fills in the dates. In February 2024 the end is 1 February plus a month, less a day: 29
// February.
void TfrmBaseDataLeftManager::thisMonth()
{
    const QDate today = Clock::today();
    const QDate first(today.year(), today.month(), 1);
    FSearchObj = TSearchObj();
    setPeriod(first, first.addMonths(1).addDays(-1));
}

// Keeps the search object and the two date boxes on the same period; searching is left to the
// caller.
void TfrmBaseDataLeftManager::setPeriod(const QDate &from, const QDate &to)
{
    FSearchObj.FBeginDate = from.toString(DayFormat);
    FSearchObj.FEndDate = to.toString(DayFormat);
    dt1->setDate(from);
    dt2->setDate(to);
}

bool TfrmBaseDataLeftManager::eventFilter(QObject *watched, QEvent *event)
{
    // A key that moves the choice of a period list chooses as a click does.
    if ((watched == lsbYear || watched == lsbMonth) && event->type() == QEvent::KeyPress) {
        auto *list = static_cast<QListWidget *>(watched);
        const int before = list->currentRow();
        // The list handles the key first so that the rows before and after can be compared: Up on
        // the top row moves nothing and searches nothing. The cast is needed because
        // QListWidget::event is protected.
        static_cast<QObject *>(list)->event(event);
        if (list->currentRow() != before)
            list == lsbYear ? lsbYearClick() : lsbMonthClick();
        // The list has already had this key; passing it on would move the choice twice.
        return true;
    }
    return TfrmBaseDataManager::eventFilter(watched, event);
}

void TfrmBaseDataLeftManager::lsbYearClick()
{
    if (!lsbYear->currentItem())
        return;
    const QString item = lsbYear->currentItem()->text();
    // 上一年 and 下一年 count from the year last set in FSearchObj, not from today: with 2023 there, 上一年
    // gives 2022 and a second click 2021.
    const int shown = QDate::fromString(FSearchObj.FBeginDate, DayFormat).year();
    const int now = Clock::today().year();
    int year = now;
    if (item == QStringLiteral("去年"))
        year = now - 1;
    else if (item == QStringLiteral("前年"))
        year = now - 2;
    else if (item == QStringLiteral("上一年"))
        year = shown - 1;
    else if (item == QStringLiteral("下一年"))
        year = shown + 1;
    setPeriod(QDate(year, 1, 1), QDate(year, 12, 31));
    search();
}

void TfrmBaseDataLeftManager::lsbMonthClick()
{
    if (!lsbMonth->currentItem())
        return;
    // The year chosen before is kept: after a search in 2023, row 1 gives 2023-02-01 to
    // 2023-02-28.
    const int year = QDate::fromString(FSearchObj.FBeginDate, DayFormat).year();
    const int row = lsbMonth->currentRow();
    if (row < 12) {
        const QDate first(year, row + 1, 1);
        setPeriod(first, first.addMonths(1).addDays(-1));
    } else if (row == 12) {
        setPeriod(QDate(year, 1, 1), QDate(year, 12, 31));
    } else if (row == 13) {
        setPeriod(QDate(year, 1, 1), QDate(year, 6, 30));
    } else {
        setPeriod(QDate(year, 7, 1), QDate(year, 12, 31));
    }
    search();
}

void TfrmBaseDataLeftManager::btnSearchClick()
{
    FSearchObj.FBeginDate = dt1->date().toString(DayFormat);
    FSearchObj.FEndDate = dt2->date().toString(DayFormat);
    // With no field chosen FFieldName stays as it was. The audit state is not read here, as the
    // radio buttons store it when toggled.
    if (cbbField->currentIndex() >= 0)
        FSearchObj.FFieldName = cbbField->currentData().toString().trimmed();
    FSearchObj.FFieldValue = edtKey->text().trimmed();
    // The box asks for an exact match, hence the negation: unchecked means "contains".
    FSearchObj.FLike = !cbxLike->isChecked();
    search();
}

void TfrmBaseDataLeftManager::FillComboBoxField()
{
    for (const TFieldObj &f : bill().searchFields)
        cbbField->addItem(f.FChName, f.FEnName);
}

void TfrmBaseDataLeftManager::RefreshRecord()
{
    WaitCursor wait;
    PleaseWait window(QStringLiteral("正在获取数据...请稍后！"));
    // Here only the search returns to the current month. The dates go straight into FSearchObj
    // because setPeriod would also change the date boxes.
    if (bill().refreshKeepsPanel) {
        const QDate today = Clock::today();
        const QDate first(today.year(), today.month(), 1);
        FSearchObj = TSearchObj();
        FSearchObj.FBeginDate = first.toString(DayFormat);
        FSearchObj.FEndDate = first.addMonths(1).addDays(-1).toString(DayFormat);
        search();
        return;
    }
    thisMonth();
    // The panel shows the search the list now holds: this month, no field, every state.
    lsbYear->setCurrentRow(4);
    lsbMonth->setCurrentRow(Clock::today().month() - 1);
    cbbField->setCurrentIndex(-1);
    edtKey->clear();
    cbxLike->setChecked(false);
    {
        // Unblocked, checking btnAll could run its toggled handler and search here as well as at
        // the end.
        const QSignalBlocker quiet(btnAll);
        btnAll->setChecked(true);
    }
    search();
}

void TfrmBaseDataLeftManager::SearchRecord(const QString &ABeginDate, const QString &AEndDate,
                                           const QString &AFieldName, const QString &AFieldValue, bool ALike,
                                           TBillState ABs)
{
    db::DataSet *ds = bill().dataSet;
    if (!ds || !dm)
        return;
    const QDate from = QDate::fromString(ABeginDate.trimmed(), DayFormat);
    const QDate to = QDate::fromString(AEndDate.trimmed(), DayFormat);
    QString where = QStringLiteral(" WHERE dDate >= :first AND dDate < :dayAfterLast");
    // The end is exclusive and a day later, so the last day counts in full: for 2024-03-31 the
    // limit is 2024-04-01 00:00, and a bill of 18:30 on the 31st is found.
    db::Binds binds{{QStringLiteral(":first"), QDateTime(from, QTime(0, 0))},
                    {QStringLiteral(":dayAfterLast"), QDateTime(to.addDays(1), QTime(0, 0))}};
    // The column is spliced into SQL, so it must be one of the page's own search fields.
    QString column;
    // An unknown or empty name leaves column empty, and the search then runs without a field
    // condition.
    for (const TFieldObj &f : bill().searchFields)
        if (f.FEnName.compare(AFieldName.trimmed(), Qt::CaseInsensitive) == 0)
            column = f.FEnName;
    if (!column.isEmpty() && !AFieldValue.trimmed().isEmpty()) {
        if (ALike) {
            where += QStringLiteral(" AND ") + Dialect::likeCI(dm->ADOCon, column, QStringLiteral(":key"));
            binds.emplace_back(QStringLiteral(":key"), Dialect::containsPattern(AFieldValue.trimmed()));
        } else {
            where += QStringLiteral(" AND %1 = :key").arg(column);
            binds.emplace_back(QStringLiteral(":key"), AFieldValue.trimmed());
        }
    }
    // bsAll adds no condition, so audited and unaudited bills both appear.
    if (ABs == bsComfir || ABs == bsCancel) {
        where += QStringLiteral(" AND IsSH = :sh");
        binds.emplace_back(QStringLiteral(":sh"), ABs == bsComfir);
    }
    // The error text is held until the wait cursor's scope has ended, and the message box opens
    // after that.
    QString failure;
    {
        WaitCursor wait;
        try {
            ds->Close();
            // Built from the design text each time, so conditions of earlier searches do not pile
            // up. Old binds go too, since :key and :sh occur only in some searches.
            ds->setCommandText(CutWhere(ds->designText()) + where + QStringLiteral(" ORDER BY BillCode"));
            ds->clearBinds();
            for (const auto &b : binds)
                ds->bind(b.first, b.second);
            ds->Open();
        } catch (const db::DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty())
        ShowError(failure, QStringLiteral("错误提示"));
    DBGridMain->updateFooter();
    refreshDetail();
}

void TfrmBaseDataLeftManager::reload(const QString &keepCode)
{
    // The loop below appends to m_added, so it walks a copy taken before the search. Codes no
    // longer stored are not added again.
    const QStringList added = m_added;
    search();
    try {
        for (const QString &code : added)
            if (bill().dataSet && bill().dataSet->Active() && dm && listBill(code))
                m_added << code;
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    DBGridMain->updateFooter();
    // Comes after the loop because listBill moves the current row as well.
    if (!keepCode.isEmpty() && bill().dataSet && bill().dataSet->Active())
        bill().dataSet->Locate(QStringLiteral("BillCode"), keepCode);
    refreshDetail();
}

// True once the bill is in the list, found or appended. Callers check beforehand that dataset and
// dm exist and the list is open, and they catch the DbError a query may throw.
bool TfrmBaseDataLeftManager::listBill(const QString &code)
{
    db::DataSet *ds = bill().dataSet;
    if (ds->Locate(QStringLiteral("BillCode"), code))
        return true;
    // The list's own select for this one bill, whatever period the panel shows.
    db::DataSet one(&dm->ADOCon);
    one.setCommandText(CutWhere(ds->designText()) + QStringLiteral(" WHERE BillCode = :code"));
    one.bind(QStringLiteral(":code"), code);
    one.Open();
    if (one.IsEmpty())
        return false;   // not stored (deleted meanwhile)
    // Values are looked up by name but appended by position: a field the query lacks gets a null
    // value, since skipping it would shift the ones after it.
    QVariantList row;
    for (const QString &field : ds->FieldNames())
        row << (one.HasField(field) ? one.Value(0, one.FieldIndex(field)) : QVariant());
    ds->AppendRecord(row);
    return true;
}

void TfrmBaseDataLeftManager::showAdded(const QStringList &codes)
{
    db::DataSet *ds = bill().dataSet;
    if (codes.isEmpty() || !ds || !dm || !ds->Active())
        return;
    try {
        for (const QString &code : codes)
            if (listBill(code) && !m_added.contains(code))
                m_added << code;
        // The last code becomes the current row; the check for an empty list above makes last()
        // valid.
        ds->Locate(QStringLiteral("BillCode"), codes.last());
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    DBGridMain->updateFooter();
    refreshDetail();
}

void TfrmBaseDataLeftManager::refreshDetail()
{
    // Closed first, so that without a current row, or after a failed query, no lines of the
    // previous bill remain.
    ado.Close();
    if (!hasCurrentRow() || !dm)
        return;
    try {
        ado.clearBinds();
        // A bill type with its own openDetail fills and opens the dataset itself; the general
        // select below serves the others.
        if (bill().openDetail) {
            bill().openDetail(ado, currentCode());
            return;
        }
        // The code is bound, but a table name cannot be, so it is spliced in from the bill
        // description.
        ado.setCommandText(QStringLiteral("SELECT * FROM %1 WHERE BillCode = :sCode ORDER BY SH").arg(bill().linesTable()));
        ado.bind(QStringLiteral(":sCode"), currentCode());
        ado.Open();
    } catch (const db::DbError &) {
        // The lines grid stays empty; the list itself is what the page is about.
    }
}
