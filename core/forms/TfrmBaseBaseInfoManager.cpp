/*
 * Runs a list page from a MasterPage description: setPage stores it and shapes the grid, the
 * toolbar and an optional grid of lines to match, and the first show lists the rows. Listing goes
 * through reopen, which builds the SQL from the data set's design text, the caller's condition and
 * the page's own condition, order and limit. Adding, editing and viewing share runDialog; deleting
 * first checks the tables that use the row, then works in a transaction. Listeners on the data set
 * keep the lines and shown values in step until the destructor takes them off.
 */
#include "core/forms/TfrmBaseBaseInfoManager.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "core/text/Common.h"
#include "core/forms/GridLayout.h"
#include "core/system/Globals.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "platform/db/Query.h"

#include <optional>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QSplitter>
#include <memory>

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(QWidget *parent) : TfrmBaseManager(parent)
{
    QVBoxLayout *top = addPageLayout(this);
    ttBar = addPageToolBar(this, top);

    addListPageButtons(ttBar, *this, QStringLiteral("      新增      "));

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    top->addLayout(m_body, 1);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setFontSize(G.FontSize);
    m_body->addWidget(DBGrid, 1);

    // Rights are asked again at each operation: they may have been taken away since the page
    // opened.
    onUsableClick(btnAdd, this, [this] { if (rightNow(btnAdd)) AddRecord(); });
    onUsableClick(btnMod, this, [this] { if (rightNow(btnMod)) EditRecord(); });
    onUsableClick(btnDel, this, [this] { if (rightNow(btnDel)) DelRecord(); });
    onUsableClick(btnView, this, [this] { if (rightNow(btnView)) ViewRecord(); });
    // Refresh passes an empty condition, so it also drops a search or category condition in force.
    onUsableClick(btnRefresh, this, [this] { RefreshRecord(QString()); });
    // On an import page this same button starts the import: PrintRecord runs first, then
    // m_page.import, and the list is read again to show what came in.
    onUsableClick(btnPrint, this, [this] {
        if (!rightNow(btnPrint))
            return;
        PrintRecord();
        if (m_page.importButton && m_page.import) {
            m_page.import(this);
            RefreshRecord(QString());
        }
    });
    onUsableClick(btnExcel, this, [this] { if (rightNow(btnExcel)) ToExcel(DBGrid, DBGrid->dataSet(), windowTitle().trimmed()); });
    onUsableClick(btnClose, this, [this] { close(); });
    connectGridButtons(this, DBGrid, btnFirst, btnUp, btnNext, btnLast, btnSet);
    // A double click does not come through the button, so canRun checks the button's usability as
    // well as the right.
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, [this] {
        if (canRun(btnMod))
            EditRecord();
    });
    buildPopup();
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager()
{
    // The listeners capture this, so they must be off the data set before the page is gone.
    if (m_listener && m_page.dataSet)
        m_page.dataSet->removeListener(m_listener);
    if (m_shownListener && m_page.dataSet)
        m_page.dataSet->removeListener(m_shownListener);
    // m_lines is a member and is destroyed before the child widgets are, so the detail grid lets
    // go of it first.
    if (DBGridDetail)
        DBGridDetail->setDataSet(nullptr);
    // An exception leaving a destructor would end the program, so a failing Close is swallowed.
    try {
        if (DBGrid && DBGrid->dataSet())
            DBGrid->dataSet()->Close();
    } catch (...) {
    }
}

bool TfrmBaseBaseInfoManager::canRun(const QToolButton *button) const
{
    return buttonUsable(button) && rightNow(button);
}

bool TfrmBaseBaseInfoManager::rightNow(const QToolButton *button) const
{
    // The right is looked up by the button's object name, so renaming a button changes which right
    // is asked for.
    return allowedNow(m_page.menuName, button->objectName());
}

void TfrmBaseBaseInfoManager::buildPopup()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    addButtonItems(PopupMenu, {{QStringLiteral("新增记录"), btnAdd}, {QStringLiteral("修改记录"), btnMod},
                               {QStringLiteral("删除记当"), btnDel}, {QStringLiteral("查看记录"), btnView},
                               {QStringLiteral("刷新记录"), btnRefresh}, {QString(), nullptr},
                               {QStringLiteral("导出EXCEL文件"), btnExcel}, {QStringLiteral("打印报表"), btnPrint},
                               {QString(), nullptr},
                               {QStringLiteral("定位到首笔记录"), btnFirst}, {QStringLiteral("定位到上笔记录"), btnUp},
                               {QStringLiteral("定位到下笔记录"), btnNext}, {QStringLiteral("定位到尾笔记录"), btnLast},
                               {QString(), nullptr}, {QStringLiteral("关闭当前窗口"), btnClose}});
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(DBGrid->viewport()->mapToGlobal(p)); });
}

// On a repeated call the splitter and the shown-value listener are made only if they are not there
// yet. m_page is stored first because the steps below read it; pageSet comes last so that a
// derived page finds the grids and buttons set up.
void TfrmBaseBaseInfoManager::setPage(const MasterPage &page)
{
    m_page = page;
    if (m_page.dataSet && !m_page.table.isEmpty())
        m_page.dataSet->setUpdateTable(m_page.table, m_page.keyField);
    DBGrid->setDataSet(m_page.dataSet);
    if (!m_page.columns.empty())
        DBGrid->setColumns(m_page.columns);
    if (!m_page.sumTitles.isEmpty() && dm)
        dm->DBGridEhSum(DBGrid, m_page.sumTitles, fvtSum);
    if (m_page.importButton) {
        retitleToolButton(btnPrint, QStringLiteral("导入"), QStringLiteral("从EXCEL文件导入资料"));
        showToolButton(btnPrint, true);
        showToolButton(btnRefresh, true);
        btnPrint->setEnabled(bool(m_page.import));
    } else {
        showToolButton(btnPrint, false);   // a page that prints shows it again
    }
    if (!m_page.linesSelect.isEmpty() && !DBGridDetail) {
        // The list moves into a splitter with the lines below it.
        m_body->removeWidget(DBGrid);
        auto *split = new QSplitter(Qt::Vertical, this);
        split->setObjectName(QStringLiteral("Splitter1"));
        DBGridDetail = new DBGridEh(split);
        DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
        m_lines.setConnection(dm ? &dm->ADOCon : nullptr);
        DBGridDetail->setDataSet(&m_lines);
        split->addWidget(DBGrid);
        split->addWidget(DBGridDetail);
        split->setStretchFactor(0, 1);
        m_body->addWidget(split, 1);
        if (m_page.dataSet)
            m_listener = m_page.dataSet->addListener([this](const db::DataSetChange &c) {
                // Notices sent before a change are ignored, as the data set has not changed yet.
                // Moving to another row or resetting the list reloads the lines.
                if (!c.before && (c.kind == db::DataSetChange::CurrentChanged || c.kind == db::DataSetChange::Reset))
                    refreshLines();
            });
    }
    if (DBGridDetail && !m_page.lineColumns.empty())
        DBGridDetail->setColumns(m_page.lineColumns);
    if (m_page.dataSet && m_page.shownValue && !m_shownListener)
        m_shownListener = m_page.dataSet->addListener([this](const db::DataSetChange &c) {
            if (!c.before && (c.kind == db::DataSetChange::Reset || c.kind == db::DataSetChange::RowsInserted))
                showValues();
        });
    pageSet();
}

// Covers the rows loaded so far; when more are inserted, the listener from setPage runs this again
// over all loaded rows. A select without shownColumn is left alone.
void TfrmBaseBaseInfoManager::showValues()
{
    db::DataSet *ds = m_page.dataSet;
    if (!ds || !m_page.shownValue || !ds->Active() || !ds->HasField(m_page.shownColumn))
        return;
    for (int r = 0; r < ds->LoadedCount(); ++r)
        ds->setCalcValue(r, m_page.shownColumn, m_page.shownValue(*ds, r));
    DBGrid->viewport()->update();
}

void TfrmBaseBaseInfoManager::refreshLines()
{
    if (!DBGridDetail)
        return;
    // Closed before anything else, so lines of the previous row do not remain when there is no
    // current row or the select fails.
    m_lines.Close();
    if (!hasCurrentRow() || !dm)
        return;
    try {
        m_lines.setCommandText(m_page.linesSelect);
        m_lines.clearBinds();
        // linesSelect has to name its parameter :sCode; it receives the current row's key as
        // trimmed text.
        m_lines.bind(QStringLiteral(":sCode"), currentKey().toString().trimmed());
        m_lines.Open();
    } catch (const db::DbError &) {
        // The lines stay empty; the list is what the page is about.
    }
}

// Decides how SearchRecord compares. A table or column not in the catalog counts as no number and
// is searched as text; the column name is matched whole, ignoring case.
bool TfrmBaseBaseInfoManager::isNumberColumn(const QString &column) const
{
    const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, m_page.table);
    if (!t)
        return false;
    for (const Schema::Column &c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.type == Schema::Type::Integer || c.type == Schema::Type::Float || c.type == Schema::Type::Money;
    return false;
}

void TfrmBaseBaseInfoManager::showEvent(QShowEvent *event)
{
    TfrmBaseManager::showEvent(event);
    if (m_shown)
        return;
    // Set before the work below, so a show event arriving during it, or any later one, does not
    // list again.
    m_shown = true;
    if (dm && !m_page.menuName.isEmpty())
        dm->ModuleIfTrue(m_page.menuName, this);
    RefreshRecord(QString());
    // The layout is filed under objectName(), the name closeEvent saves it with, so both must see
    // the same name.
    if (dm)
        dm->GetDBGridCol(objectName(), DBGrid);
}

void TfrmBaseBaseInfoManager::closeEvent(QCloseEvent *event)
{
    TfrmBaseManager::closeEvent(event);
    try {
        if (dm)
            dm->SaveDBGridCol(objectName(), DBGrid);
    } catch (...) {
    }
}

// AWhere is empty or brings its own leading blank and WHERE. With B = 1 as the page's condition,
// WHERE A = :key becomes WHERE A = :key AND B = 1, and an empty AWhere becomes WHERE B = 1. AND
// binds tighter than OR, so a condition with OR needs its own parentheses.
void TfrmBaseBaseInfoManager::reopen(const QString &AWhere, bool pleaseWait)
{
    db::DataSet *ds = m_page.dataSet;
    if (!ds)
        return;
    // Every refresh starts again from the select as it was designed.
    QString sql = CutWhere(ds->designText()) + AWhere;
    if (!m_page.where.isEmpty())
        sql += (AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + m_page.where;
    // Added without a blank, so orderBy must start with one. The limit follows it and so keeps the
    // first rows in that order; 0 means no limit.
    sql += m_page.orderBy;
    if (m_page.rowLimit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(m_page.rowLimit);
    for (const auto &[field, mask] : m_page.masks)
        DBGrid->setDisplayFormat(field, *mask);
    QString failure;
    {
        // Both gone before the error box shows.
        WaitCursor wait;
        std::optional<PleaseWait> window;
        if (pleaseWait)
            window.emplace(QStringLiteral("正在获取数据...请稍后！"));
        try {
            ds->Close();
            ds->setCommandText(sql);
            ds->clearBinds();
            // A plain refresh keeps no values of an earlier search.
            for (const auto &b : m_whereBinds)
                if (sql.contains(b.first))
                    ds->bind(b.first, b.second);
            ds->Open();
        } catch (const db::DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty())
        ShowError(failure, QStringLiteral("错误提示"));
}

bool TfrmBaseBaseInfoManager::hasCurrentRow() const
{
    const db::DataSet *ds = m_page.dataSet;
    return ds && ds->Active() && !ds->IsEmpty() && ds->RecNo() >= 0;
}

// Without a current row, or with a key field the select lacks, the result is an invalid QVariant
// instead of an error.
QVariant TfrmBaseBaseInfoManager::currentKey() const
{
    if (!hasCurrentRow() || m_page.keyField.isEmpty() || !m_page.dataSet->HasField(m_page.keyField))
        return {};
    return m_page.dataSet->FieldByName(m_page.keyField);
}

// An empty field name means the page's own key. A named field is read without checking for a row,
// so callers check hasCurrentRow first. Only strings are trimmed: "A01 " becomes "A01", while a
// number passes unchanged.
QVariant TfrmBaseBaseInfoManager::lookedFor(const MasterPage::Usage &u) const
{
    // Other tables hold the value trimmed, as every dialog stores it.
    QVariant key = u.field.isEmpty() ? currentKey() : m_page.dataSet->FieldByName(u.field);
    if (key.typeId() == QMetaType::QString)
        key = key.toString().trimmed();
    return key;
}

// Returns the first table that holds the value, as one hit is enough to block the delete. An empty
// string means no hit, but also no connection or no current row, so DelRecord checks the row
// beforehand. Database errors go on to the caller.
QString TfrmBaseBaseInfoManager::usedIn() const
{
    if (!dm || !hasCurrentRow())
        return {};
    for (const auto &u : m_page.usedBy) {
        const QVariant key = lookedFor(u);
        // Table and column come from the page's own list.
        db::Query q(dm->ADOCon, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LIMIT 1").arg(u.table, u.column));
        q.bind(QStringLiteral(":v"), key);
        q.exec();
        if (q.next())
            return u.table;
    }
    return {};
}

bool TfrmBaseBaseInfoManager::runDialog(TOpType mode)
{
    if (!m_page.dialog)
        return false;
    if (mode != otAdd && !hasCurrentRow()) {
        if (!m_page.noRowMessage.isEmpty())
            ShowWarning(m_page.noRowMessage, QStringLiteral("系统警告"));
        return false;
    }
    const QString code = mode == otAdd ? QString() : currentKey().toString();
    try {
        std::unique_ptr<TfrmBaseBaseInfoInput> dlg(m_page.dialog(this));
        // A dialog that names no rights menu of its own works under the page's.
        if (dlg->rightsMenu.isEmpty())
            dlg->rightsMenu = m_page.menuName;
        switch (mode) {
        case otAdd: dlg->AddRecord(); break;
        case otEdit: dlg->EditRecord(code); break;
        case otView: dlg->ViewRecord(code); break;
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
        return false;
    }
    // What the dialog saved may move a shown value to another row.
    showValues();
    return true;
}

void TfrmBaseBaseInfoManager::AddRecord() { runDialog(otAdd); }
void TfrmBaseBaseInfoManager::EditRecord() { runDialog(otEdit); }
void TfrmBaseBaseInfoManager::ViewRecord() { runDialog(otView); }
void TfrmBaseBaseInfoManager::PrintRecord() {}

void TfrmBaseBaseInfoManager::RefreshRecord(const QString &AWhere)
{
    reopen(AWhere, m_page.pleaseWait);
}

void TfrmBaseBaseInfoManager::DelRecord()
{
    if (!m_page.dataSet)
        return;
    if (!hasCurrentRow()) {
        if (!m_page.noRowMessage.isEmpty())
            ShowWarning(m_page.noRowMessage, QStringLiteral("系统警告"));
        return;
    }
    const QVariant key = currentKey();
    bool removed = false;
    try {
        if (!usedIn().isEmpty()) {
            ShowWarning(m_page.usedMessage, QStringLiteral("系统警告"));
            return;
        }
        // Asked before the transaction starts, so nothing is held open while the user decides.
        if (!m_page.deleteQuestion.isEmpty() && !ShowQuestion(m_page.deleteQuestion, QStringLiteral("系统询问")))
            return;
        db::Transaction t(dm->ADOCon);
        // Asked again inside: a bill saved meanwhile blocks the delete.
        if (!usedIn().isEmpty()) {
            // Rolled back before the warning, so the transaction does not stay open behind the
            // message box.
            t.rollback();
            ShowWarning(m_page.usedMessage, QStringLiteral("系统警告"));
            return;
        }
        // Dependents go first: lookedFor reads the current row, and after Delete() that row has
        // left the list.
        for (const auto &d : m_page.dependents)
            dm->ADOCon.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :v").arg(d.table, d.column), {{":v", lookedFor(d)}});
        m_page.dataSet->Delete();
        // If a dependent's delete or Delete() itself throws, this stays false and the list is not
        // read again.
        removed = true;
        t.commit();
    } catch (const db::DbError &e) {
        ShowError(m_page.deleteFailed + e.message(), QStringLiteral("错误提示"));
        // The row left the list before the commit failed: show what the table holds.
        if (removed)
            m_page.dataSet->Requery();
    }
}
