/*
 * Turns a report definition into a working page. The constructor builds the date range, filter
 * rows, choices, grid columns and buttons, then runs the first report. A run gathers the panel
 * through input(), passes it to runReport with a data set owned by dm, and ends in applyDisplay
 * for masks, footer and widths. Rows may still arrive after RefreshRecord returns, so a listener
 * on the set repeats applyDisplay at the end of the read. m_fitting separates widths the page sets
 * from widths the user drags; m_heldWidths carries the latter through refreshes and, on fitted
 * pages, into the layout file at close.
 */
#include "reports/TfrmReportPage.h"

#include "core/forms/PageToolBar.h"
#include "core/data/Tdm.h"
#include "core/forms/GridLayout.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/TfrmClassSelect.h"
#include "core/forms/WaitCursor.h"
#include "core/report/PrintSeam.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/text/Common.h"
#include "platform/ui/DBGridEh.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>

using namespace report;

namespace {

// A filter combo whose opening runs its kind's picker or refills its list first; the list
// shows only when the kind has one.
class FilterCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<bool()> dropDown;   // true: show the list
    void showPopup() override
    {
        // With no hook set the list opens as in a plain combo, which is how the kinds with fixed
        // items work. A hook that returns false has already put its text in, so no list follows.
        if (!dropDown || dropDown())
            QComboBox::showPopup();
    }
};

// Reads the settings at the moment of the call, so a changed mask shows up when applyDisplay asks
// again. Mask::None gives an empty format.
QString maskOf(Mask m)
{
    switch (m) {
    case Mask::Count: return G.CountSet;
    case Mask::Price: return G.PriceSet;
    case Mask::Money: return G.MoneySet;
    case Mask::None: break;
    }
    return {};
}

// Refills the combo from the first column, or from the first two as "id)name": ID 3 with name
// "Main" becomes "3)Main". The old items go first, so without dm the list is left empty, and an
// error while reading leaves just the rows added before it.
void fillFromQuery(QComboBox *combo, const QString &sql, bool idName)
{
    combo->clear();
    if (!dm)
        return;
    try {
        db::Query q(dm->ADOCon, sql);
        q.exec();
        while (q.next())
            combo->addItem(idName ? q.value(0).toString() + QLatin1Char(')') + q.value(1).toString().trimmed()
                                  : q.value(0).toString().trimmed());
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    // Qt selects the first item added to an empty combo. Without this reset, opening the list
    // would make the first row the filter's text before the user chose anything.
    combo->setCurrentIndex(-1);
}

// How a filter kind's combo gets its text, built once for every page.
std::function<bool()> dropDownOf(FilterKind kind, FilterCombo *combo, QWidget *page)
{
    // setEditText also works on a read-only line edit, so pickers can fill combos the user may not
    // type in.
    auto setText = [combo](const QString &t) { combo->setEditText(t); };
    // Builds the hook of the three goods filters. Without a field the picked code itself is the
    // text, and a cancel clears it. With a field the text is read from the picker's query, and
    // keepOnCancel decides whether a cancel leaves the earlier text standing.
    auto goods = [=](const char *field, bool keepOnCancel) {
        return [=] {
            const auto code = Pickers::selectGoods({}, page);
            if (!field)
                setText(code.value_or(QString()));
            else if (code && !code->trimmed().isEmpty() && dm)
                setText(dm->dsQrySelectSp.AsString(QString::fromLatin1(field)).trimmed());
            else if (!keepOnCancel)
                setText({});
            // Closed after the field has been read, and on a cancel as well, so the selection
            // query does not stay open behind the page.
            if (dm)
                dm->dsQrySelectSp.Close();
            return false;
        };
    };
    // Goods classes and departments share one picker and differ in the table name passed to it.
    auto classes = [=](const char *table) {
        return [=] {
            TfrmClassSelect picker(page);
            picker.ShowMe(QString::fromLatin1(table));
            setText(picker.GetClass());
            return false;
        };
    };
    switch (kind) {
    case FilterKind::Partner:
        // A cancelled partner or employee pick empties the filter, unlike goods name and
        // specification, which keep what they had.
        return [=] {
            const auto p = Pickers::selectPartner(page);
            setText(p ? p->idName() : QString());
            return false;
        };
    case FilterKind::Employee:
        return [=] {
            setText(Pickers::selectEmployee(page).value_or(QString()));
            return false;
        };
    case FilterKind::GoodsCode: return goods(nullptr, false);
    case FilterKind::GoodsName: return goods("SpName", true);
    case FilterKind::GoodsSpec: return goods("SpKg", true);
    case FilterKind::GoodsClass: return classes("ZlSpClass");
    case FilterKind::Department: return classes("ZlEmployeeClass");
    case FilterKind::Warehouse:
        // Queried again at each opening, so a warehouse added while the page is open appears in
        // the list. Returning true lets the popup show once it is filled.
        return [=] {
            fillFromQuery(combo, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo"), true);
            return true;
        };
    case FilterKind::FeeItem:
        return [=] {
            fillFromQuery(combo, QStringLiteral("SELECT FeeName FROM ZlFeeClass"), false);
            return true;
        };
    case FilterKind::DeliveryState:
    case FilterKind::AuditState:
        return {};
    }
    return {};
}

// The chosen text itself, not its index, is what input() passes on, so rewording an item here also
// changes the value runReport receives.
QStringList fixedItems(FilterKind kind)
{
    if (kind == FilterKind::DeliveryState)
        return {QStringLiteral("全部到货"), QStringLiteral("部份到货"), QStringLiteral("未到货")};
    if (kind == FilterKind::AuditState)
        return {QStringLiteral("未审核"), QStringLiteral("已审核")};
    return {};
}

} // namespace

// The order counts: dates, filters and choices must stand before the closing RefreshRecord,
// because input() reads them all.
TfrmReportPage::TfrmReportPage(ReportDef def, QWidget *parent)
    : TfrmBaseQueryLeftManager(parent), m_def(std::move(def))
{
    // The object name also selects the layout file: savedWidths and closeEvent pass it to
    // GridLayoutFile, so definitions with the same layoutName share one file.
    setObjectName(m_def.layoutName);
    setWindowTitle(m_def.caption);
    // A statistics page fits its columns to what each grouping shows; no saved layout.
    m_restoreLayout = m_def.kind != ReportDef::Statistics;
    // The definition holds a pointer to a member of TdmDataSets, resolved here against the global
    // dm. The set is therefore not the page's own, and two pages naming the same member work on
    // the same rows. Without dm or a member m_set stays null and RefreshRecord does nothing.
    if (dm && m_def.dataSet)
        m_set = &(static_cast<TdmDataSets &>(*dm).*(m_def.dataSet));
    // A report shows its first screen and reads the rest on the event loop; a failure on the
    // way is told in the page's words and leaves no report of the rows read before it. The
    // footer sums and the fitted widths are of every row: made again once the last are in.
    if (m_set) {
        guardReport(m_set, [this](const QString &reason) {
            const QScopedValueRollback fitting(m_fitting, true);
            showFailure(reason);
            applyDisplay();
        });
        // The rollback restores the earlier value rather than false, so a read that ends inside
        // RefreshRecord does not switch m_fitting off for the rest of that call.
        m_readDone = m_set->addListener([this](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::ReadDone && !c.before) {
                const QScopedValueRollback fitting(m_fitting, true);
                applyDisplay();
            }
        });
    }
    if (auto *form = tsLeft->findChild<QFormLayout *>()) {
        if (auto *l = qobject_cast<QLabel *>(form->labelForField(dDate1)))
            l->setText(m_def.dateLabel1);
        if (auto *l = qobject_cast<QLabel *>(form->labelForField(dDate2)))
            l->setText(m_def.dateLabel2);
    }
    // Default range: the current calendar year, or the current month. On 15 February 2024 that is
    // 1 January to 31 December 2024, or 1 to 29 February 2024.
    const QDate today = Clock::today();
    if (m_def.yearRange) {
        dDate1->setDate(QDate(today.year(), 1, 1));
        dDate2->setDate(QDate(today.year(), 12, 31));
    } else {
        dDate1->setDate(QDate(today.year(), today.month(), 1));
        dDate2->setDate(LastDayOfMonth(today));
    }
    buildFilters();
    buildChoices();

    for (auto [button, shown] : {std::pair{btnView, m_def.viewButton}, std::pair{btnPrint, m_def.printButton},
                                 std::pair{btnRefresh, m_def.refreshButton}}) {
        button->setEnabled(shown);
        showToolButton(button, shown);
    }
    DBGrid->setTitleSort(m_def.titleSort);
    if (!m_def.columns.empty()) {
        std::vector<DBGridColumn> cols;
        for (const ReportColumn &c : m_def.columns) {
            DBGridColumn g;
            g.FieldName = c.field;
            g.Title = c.title;
            g.Width = c.width;
            g.Visible = c.visible;
            g.DisplayFormat = maskOf(c.mask);
            cols.push_back(g);
        }
        DBGrid->setColumns(cols);
    }
    DBGrid->setDataSet(m_set);
    // Records a dragged width under its field name. Qt reports size 0 when a column is hidden;
    // that is no width to hold, hence the size test. The index is the logical one, so it still
    // matches columns() after columns are moved on screen.
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Widths set while no report stands (a failed read's columns) are no user's.
        if (!m_fitting && size > 0 && m_set && m_set->Active() && c >= 0 && c < int(DBGrid->columns().size()))
            m_heldWidths.insert(DBGrid->columns()[std::size_t(c)].FieldName, size);
    });
    connect(btnCount, &QPushButton::clicked, this, [this] { RefreshRecord(); });
    // RefreshRecord reports database errors from the run itself. Other exceptions are caught here,
    // because one leaving the constructor would destroy the page instead of opening it without
    // data.
    try {
        RefreshRecord();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("初始化失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
}

void TfrmReportPage::buildFilters()
{
    auto *grid = new QGridLayout;
    int row = 0;
    // Rows are stored in the order of m_def.filters, and input() returns its values in that same
    // order; the position is what ties a value to its filter.
    for (const ReportFilter &f : m_def.filters) {
        auto *check = new QCheckBox(f.caption, tsLeft);
        check->setObjectName(f.check);
        auto *combo = new FilterCombo(tsLeft);
        combo->setObjectName(f.combo);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setReadOnly(!f.typing);
        combo->addItems(fixedItems(f.kind));
        // addItems on an empty combo selects the first item, so a fixed list would otherwise start
        // with a value nobody picked.
        combo->setCurrentIndex(-1);
        combo->setEditText({});
        combo->dropDown = dropDownOf(f.kind, combo, this);
        // A filter starts unticked with its combo disabled. Unticking later disables the combo but
        // keeps its text, and input() then passes a null string for it.
        combo->setEnabled(false);
        connect(check, &QCheckBox::toggled, combo, &QWidget::setEnabled);
        grid->addWidget(check, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
        filterRows.push_back({check, combo});
    }
    filterLayout()->addLayout(grid);
}

// Runs after buildFilters: controls inserted at index 0 land above the filter grid, and boxes
// added by the radios helper land below it.
void TfrmReportPage::buildChoices()
{
    auto *v = filterLayout();
    auto radios = [&](const QString &caption, const QString &groupName, const QStringList &texts,
                      const QStringList &names) {
        auto *box = new QGroupBox(caption, tsLeft);
        box->setObjectName(groupName);
        auto *g = new QGridLayout(box);
        std::vector<QRadioButton *> out;
        for (int i = 0; i < texts.size(); ++i) {
            auto *r = new QRadioButton(texts[i], box);
            r->setObjectName(names[i]);
            // Two buttons to a row: the third of three goes to row 1, column 0.
            g->addWidget(r, i / 2, i % 2);
            out.push_back(r);
        }
        v->addWidget(box);
        return out;
    };
    if (m_def.kind == ReportDef::Statistics) {
        auto *h = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("报表类型"), tsLeft);
        label->setObjectName(QStringLiteral("Label3"));
        cbbType = new QComboBox(tsLeft);   // a pick list: no typing
        cbbType->setObjectName(QStringLiteral("cbbType"));
        for (const Grouping &g : m_def.groupings)
            cbbType->addItem(g.item);
        h->addWidget(label);
        h->addWidget(cbbType, 1);
        v->insertLayout(0, h);
    }
    if (m_def.kind == ReportDef::PeriodSales) {
        const auto r = radios(m_def.choiceCaption, QStringLiteral("RadioGroup2"), m_def.choiceTexts,
                              {QStringLiteral("btnSXCH"), QStringLiteral("btnSXTH")});
        btnSXCH = r[0];
        btnSXTH = r[1];
        btnSXCH->setChecked(true);
    }
    if (m_def.preset == ReportDef::MonthPresets || m_def.preset == ReportDef::YearPresets) {
        const bool months = m_def.preset == ReportDef::MonthPresets;
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("业务日期"), tsLeft));
        cbbPreset = new QComboBox(tsLeft);
        cbbPreset->setObjectName(months ? QStringLiteral("cbbMonth") : QStringLiteral("cbbYear"));
        QStringList items;
        if (months)
            items = {QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("下月"), QStringLiteral("近2月"),
                     QStringLiteral("近6月"), QStringLiteral("今年"), QStringLiteral("上半年"), QStringLiteral("下半年")};
        else {
            items = {QStringLiteral("今年"), QStringLiteral("去年")};
            // Adds nine items, 近2年 to 近10年, after this year and last year. yearPreset receives the
            // item's text, so the wording here must stay one it understands.
            for (int n = 2; n <= 10; ++n)
                items << QStringLiteral("近%1年").arg(n);
        }
        cbbPreset->addItems(items);
        cbbPreset->setCurrentIndex(-1);
        h->addWidget(cbbPreset, 1);
        v->insertLayout(0, h);
        // A preset sets the dates only; the grid waits for 生成报表.
        connect(cbbPreset, &QComboBox::textActivated, this, [this, months](const QString &item) {
            QDate from, to;
            const bool ok = months ? monthPreset(item, Clock::today(), dDate2->date(), &from, &to)
                                   : yearPreset(item, Clock::today(), &from, &to);
            // A text the preset function does not accept leaves both dates as they are.
            if (ok) {
                dDate1->setDate(from);
                dDate2->setDate(to);
            }
        });
    }
    if (m_def.preset == ReportDef::ProfitPresets) {
        const auto r = radios(QStringLiteral("快速选项"), QStringLiteral("GroupBox1"),
                              {QStringLiteral("统计今日利润"), QStringLiteral("统计本月利润"), QStringLiteral("统计今年利润")},
                              {QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")});
        RadioButton1 = r[0];
        RadioButton2 = r[1];
        RadioButton3 = r[2];
        // Changes the two dates and nothing else. On 15 May 2024 choice 0 gives that day twice, 1
        // gives 1 to 31 May, and 2 gives 1 January to 31 December.
        const auto setRange = [this](int which) {
            const QDate t = Clock::today();
            if (which == 0)
                dDate1->setDate(t), dDate2->setDate(t);
            else if (which == 1)
                dDate1->setDate(QDate(t.year(), t.month(), 1)), dDate2->setDate(LastDayOfMonth(t));
            else
                dDate1->setDate(QDate(t.year(), 1, 1)), dDate2->setDate(QDate(t.year(), 12, 31));
        };
        for (int i = 0; i < 3; ++i)
            connect(r[std::size_t(i)], &QRadioButton::toggled, this, [setRange, i](bool on) {
                // toggled fires for the button going off as well as for the one coming on; acting
                // on the latter alone sets the range once per change.
                if (on)
                    setRange(i);
            });
    }
    if (m_def.state == ReportDef::StateRadios) {
        const auto r = radios(QStringLiteral("状态选项"), QStringLiteral("RadioGroup1"),
                              {QStringLiteral("统计已审核单据"), QStringLiteral("统计未审核单据"), QStringLiteral("统计全部单据")},
                              {QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")});
        RadioButton1 = r[0];
        RadioButton2 = r[1];
        RadioButton3 = r[2];
        // Checked before the handlers below are connected; the other way round this would start a
        // report in the middle of construction.
        RadioButton1->setChecked(true);
        // The state options regenerate at once, however checked (a screen reader toggles);
        // everything else waits for 生成报表.
        for (QRadioButton *b : r)
            connect(b, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    RefreshRecord();
            });
        // Below the button, as the panel has always stood.
        v->removeWidget(r[0]->parentWidget());
        if (auto *outer = qobject_cast<QVBoxLayout *>(tsLeft->layout()))
            outer->insertWidget(outer->indexOf(btnCount) + 1, r[0]->parentWidget());
    }
}

ReportInput TfrmReportPage::input() const
{
    ReportInput in;
    in.from = dDate1->date();
    in.to = dDate2->date();
    // An unticked filter still takes its place in the list, as a null string, so later values do
    // not shift to the wrong filter.
    for (const FilterRow &r : filterRows)
        in.values.push_back(r.check->isChecked() ? r.combo->currentText().trimmed() : QString());
    // 1 stands for audited bills, 0 for unaudited and -1 for both. The same three radio members
    // serve the profit presets, so they are read here for StateRadios definitions alone.
    if (m_def.state == ReportDef::StateRadios)
        in.state = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 0 : -1;
    // cbbType exists on statistics pages and btnSXTH on period sales pages. A page has one kind,
    // so these two never both set the choice.
    if (cbbType)
        in.choice = cbbType->currentIndex();
    if (btnSXTH)
        in.choice = btnSXTH->isChecked() ? 1 : 0;
    return in;
}

// Runs the report with the panel's present values. A database error is kept as text and shown
// after the run, and the display is redone in either case.
void TfrmReportPage::RefreshRecord()
{
    if (!m_set || !dm)
        return;
    QString failure;
    const QScopedValueRollback fitting(m_fitting, true);
    {
        // This inner block ends before a failure is shown, so the wait cursor and the wait window
        // are gone by the time the message box opens.
        WaitCursor cursor;
        PleaseWait wait(QStringLiteral("正在获取数据...请稍后！"));
        try {
            runReport(m_def, input(), dm->ADOCon, *m_set);
        } catch (const db::DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        // Closing the set removes rows that do not belong to the failed request. A profit page is
        // the exception: its set stays as runReport left it.
        if (m_def.kind != ReportDef::Profit)
            m_set->Close();
        showFailure(failure);
    }
    applyDisplay();
}

// Callers must set m_fitting first. The resizes made here reach the sectionResized handler, which
// would otherwise hold every fitted width as the user's and stop later fits from changing it.
void TfrmReportPage::applyDisplay()
{
    // Splitting an empty string yields one empty title, hence the separate case.
    QStringList sums = m_def.sumTitles.isEmpty() ? QStringList() : m_def.sumTitles.split(QLatin1Char(','));
    // The settings' masks as they stand now: they may have changed since the page opened.
    for (const ReportColumn &c : m_def.columns)
        if (c.mask != Mask::None)
            DBGrid->setDisplayFormat(c.field, maskOf(c.mask));
    if (m_def.kind == ReportDef::Statistics && cbbType && !m_def.groupings.empty()) {
        // A combo without a selection reports -1, which falls back to the first grouping. Its sum
        // columns get the count or money mask and join the footer titles.
        const Grouping &g = m_def.groupings[std::size_t(std::max(0, cbbType->currentIndex()))];
        for (const auto &[expr, title] : g.sums) {
            DBGrid->setDisplayFormat(title, g.countTitles.contains(title) ? G.CountSet : G.MoneySet);
            sums << title;
        }
    }
    if (m_def.footer)
        dm->DBGridEhSum(DBGrid, sums.join(QLatin1Char(',')), fvtSum);
    else
        DBGrid->setFooterVisible(true);   // the footer row is there, empty
    if (m_def.autofit) {
        // A width the saved layout or the user gives stays.
        AutoFitGridColumns(DBGrid);
        // The fit comes first and the held widths are put back over it. They are looked up by
        // field name, so they survive a change in the columns' order or number.
        for (int c = 0; c < int(DBGrid->columns().size()); ++c)
            if (const auto held = m_heldWidths.constFind(DBGrid->columns()[std::size_t(c)].FieldName);
                held != m_heldWidths.cend())
                DBGrid->setColumnWidth(c, *held);
    }
    DBGrid->updateFooter();
}

void TfrmReportPage::showEvent(QShowEvent *event)
{
    const bool first = !m_shownOnce;
    m_shownOnce = true;
    {
        // Widths put on while the base class shows the page are not the user's, so the resize
        // handler must ignore them. The saved ones worth holding are picked out by savedWidths
        // below.
        const QScopedValueRollback fitting(m_fitting, true);
        TfrmBaseQueryLeftManager::showEvent(event);
    }
    // The saved layout is read once, when the page first shows; what the user sets later holds.
    if (!first)
        return;
    for (const auto &[c, w] : savedWidths())
        m_heldWidths.insert(DBGrid->columns()[std::size_t(c)].FieldName, w);
    // Widths the layout put on that the user never set are fitted again.
    if (m_def.autofit) {
        const QScopedValueRollback fitting(m_fitting, true);
        applyDisplay();
    }
}

void TfrmReportPage::showFailure(const QString &reason)
{
    if (m_def.texts.failureIsError)
        ShowError(m_def.texts.failure + reason, QStringLiteral("错误提示"));
    else
        ShowWarning(m_def.texts.failure + reason, QStringLiteral("系统警告"));
}

void TfrmReportPage::ViewRecord()
{
    if (!m_def.view)
        return;   // a page that opens no bill
    if (!hasRows()) {
        ShowWarning(m_def.texts.noRow, QStringLiteral("系统警告"));
        return;
    }
    // A row with a blank code opens nothing and gives no message.
    const QString code = m_set->AsString(m_def.viewField).trimmed();
    if (m_def.view && !code.isEmpty())
        m_def.view(code, this);
}

void TfrmReportPage::PrintRecord()
{
    if (!hasRows()) {
        ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
        return;
    }
    // On a detail page the current row must carry a bill code, otherwise printing stops without a
    // message.
    if (m_def.kind == ReportDef::Detail && m_set->AsString(m_def.viewField).trimmed().isEmpty())
        return;
    report::printReport(m_def.printKind, dDate1->date(), dDate2->date(), *DBGrid);
}

namespace {
const QString LayoutSection = QStringLiteral("DBGridParams");
// Marks a fitted page's layout that holds the user's widths alone (the others are -1). A
// layout without it holds the widths of a past fit too, which would never widen again.
const QString UserWidthsOnly = QStringLiteral("UserWidthsOnly");
} // namespace

// The listener captures this page while the set belongs to dm. Left registered, it would call into
// a destroyed page at the next read.
TfrmReportPage::~TfrmReportPage()
{
    if (m_set)
        m_set->removeListener(m_readDone);
}

// After the base class has handled the close, rewrites the widths in the layout file so that it
// holds the user's alone. Pages that do not fit, do not restore a layout or have no open data set
// leave the file alone.
void TfrmReportPage::closeEvent(QCloseEvent *event)
{
    TfrmBaseQueryLeftManager::closeEvent(event);
    if (!m_def.autofit || !m_restoreLayout || !DBGrid->datasetActive())
        return;
    // Whatever is thrown while the widths are written is dropped, so a layout that cannot be saved
    // does not stop the page from closing.
    try {
        IniFile ini(GridLayoutFile(objectName()));
        if (ini.status() != IniFile::Status::Ok)
            return;
        for (const DBGridColumn &c : DBGrid->columns()) {
            QStringList parts = ini.readString(LayoutSection, c.FieldName).split(QLatin1Char(','));
            // An entry with fewer than three parts is left untouched, since there is no complete
            // layout to amend.
            if (parts.size() < 3)
                continue;
            // The second part is the width. An entry "3,85,1" becomes "3,-1,1" when the user never
            // set that column, and savedWidths later skips the -1 so the column is fitted again.
            parts[1] = QString::number(m_heldWidths.value(c.FieldName, -1));
            ini.writeString(LayoutSection, c.FieldName, parts.join(QLatin1Char(',')));
        }
        ini.writeString(LayoutSection, UserWidthsOnly, QStringLiteral("1"));
        ini.save();
    } catch (...) {
    }
}

// Returns column index and width for the usable entries of the layout file, and nothing for a page
// that restores no layout or a file that cannot be read.
std::vector<std::pair<int, int>> TfrmReportPage::savedWidths() const
{
    std::vector<std::pair<int, int>> kept;
    if (!m_restoreLayout)
        return kept;
    const IniFile ini(GridLayoutFile(objectName()));
    if (ini.status() != IniFile::Status::Ok)
        return kept;
    // Pages that do not fit have no fitted widths to confuse with the user's, so they need no
    // mark.
    if (m_def.autofit && ini.readString(LayoutSection, UserWidthsOnly) != QLatin1String("1"))
        return kept;
    for (int c = 0; c < int(DBGrid->columns().size()); ++c) {
        const QStringList parts =
            ini.readString(LayoutSection, DBGrid->columns()[size_t(c)].FieldName).split(QLatin1Char(','));
        bool ok = false;
        // A missing, blank or non-numeric width leaves ok false, and the -1 written at close fails
        // the test below; either way the column is not held.
        const int width = parts.size() >= 3 ? parts[1].trimmed().toInt(&ok) : -1;
        if (ok && width >= 0)
            kept.emplace_back(c, width);
    }
    return kept;
}
