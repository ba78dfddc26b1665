/*
 * Lists warehouse stock in a grid and lets the user filter, colour, print, recount, re-cost and
 * delete rows. The category tree, the warehouse box and the search button each build a StockFilter
 * for LoadStock, which closes the shared data set dm->dsQryViewStock and opens it with a new
 * query. The grid, rowColor, currentRow and listedRows read that same set by the column names the
 * query gives. Changes go through StockTools, keyed by warehouse id and goods code, and do not
 * reload the list; their messages ask the user to refresh. Until openList sets m_filled, selecting
 * a tree node loads nothing.
 */
#include "warehouse/TfrmViewStock.h"

#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/ClassTree.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "core/report/PrintSeam.h"
#include "core/report/ReportKinds.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "platform/ui/DBGridEh.h"
#include "core/bill/DropDownCombo.h"
#include "warehouse/StockFilterCombo.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The aliases after AS are the field names that the grid columns, rowColor, currentRow and
// listedRows look up, so renaming one means changing it there too. LoadStock appends its
// conditions with AND and uses the table letters a, b and c, so the text must end inside the WHERE
// clause. A stock row without a matching goods or warehouse record is not listed.
const char *const StockQuery =
    "SELECT c.CKName AS 仓库名称, a.SpPinPai AS 品牌, a.SpLow AS 库存下限, a.SpHI AS 库存上限, a.SpSN AS 条码, "
    "b.SpCode AS 编码, b.SpName AS 货品名称, b.SpKg AS 规格型号, b.SpDw AS 单位, b.SpCount AS 库存数量, "
    "b.SpMoney AS 成本均价, b.SpCount * b.SpMoney AS 库存金额, b.SpColor AS 颜色, "
    "b.SpLastSXPrice AS 最后一次售价, b.SpLastJHPrice AS 最后一次进价, b.StockID AS StockID "
    "FROM ZlCKInfo c, StockInfo b, ZlSpInfo a WHERE c.ID = b.StockID AND b.SpCode = a.SpCode";

// The search combo's items and the columns they search.
const std::pair<const char *, const char *> SearchFields[] = {
    {"商品编码", "b.SpCode"}, {"商品名称", "b.SpName"}, {"规格型号", "b.SpKg"}, {"计量单位", "b.SpDW"},
    {"条形码", "a.SpSn"},     {"颜色", "b.SpColor"},    {"品牌", "a.SpPinPai"}};

// The field name doubles as the column's title, so the query's alias is what the user reads in the
// header.
DBGridColumn column(const char *field, int width, const QString &mask = {}, bool sum = false)
{
    DBGridColumn c = gridColumn(QString::fromUtf8(field), QString::fromUtf8(field), width, mask);
    if (sum)
        c.FooterValueType = fvtSum;
    return c;
}

// Blank or unparsable text gives no value rather than zero. That lets rowColor ignore an empty
// threshold and N1Click refuse a mistyped cost, while a typed 0 still counts as a number.
std::optional<db::Money> number(const QString &text)
{
    db::Money m;
    if (text.trimmed().isEmpty() || !db::Money::parse(text.trimmed(), &m))
        return std::nullopt;
    return m;
}

const QString Warn = QStringLiteral("系统警告"), Tip = QStringLiteral("友情提示"), Ask = QStringLiteral("系统询问");
const QString GoneText = QStringLiteral("此库存记录已不存在，请点击刷新按钮获取最新数据。");

} // namespace

// Only builds and wires the controls; no stock is read here. The first load belongs to openList.
TfrmViewStock::TfrmViewStock(QWidget *parent) : TfrmBaseQueryNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmViewStock"));
    setWindowTitle(QStringLiteral("查看商品库存"));
    hideToolButtons({btnView});
    btnView->setEnabled(false);
    ToolButton3 = addToolButton(ttBar, "ToolButton3", QStringLiteral("删除"));
    ToolButton2 = addToolButton(ttBar, "ToolButton2", QStringLiteral("修改成本"));
    ToolButton1 = addToolButton(ttBar, "ToolButton1", QStringLiteral("重算库存"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto action = [this](QMenu *m, const char *name, const char *text) {
        QAction *a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N1 = action(PopupMenu1, "N1", "自定义设置成本");
    N2 = action(PopupMenu1, "N2", "设为商品预设进价");
    N3 = action(PopupMenu1, "N3", "设为最后一次采购价");
    QMenu *batch = PopupMenu1->addMenu(QStringLiteral("批量设置成本价"));
    // N4 is the submenu's own entry. It only opens the batch menu, so it has no handler below.
    N4 = batch->menuAction();
    N4->setObjectName(QStringLiteral("N4"));
    N5 = action(batch, "N5", "设为商品预设进价");
    N6 = action(batch, "N6", "设为最后一次采购价");
    ToolButton2->setMenu(PopupMenu1);
    // A click opens the menu at once, so ToolButton2 has no click handler of its own. Its right is
    // asked for in correctionRow when an entry is chosen.
    ToolButton2->setPopupMode(QToolButton::InstantPopup);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->addWidget(new QLabel(QStringLiteral("按仓库查"), Panel2));
    cbbStock = new StockFilterCombo(Panel2);
    cbbStock->setObjectName(QStringLiteral("cbbStock"));
    cbbStock->setMinimumWidth(130);
    cbbStock->onDropDown = [this] { fillWarehouseCombo(cbbStock); };
    // A typed character, a wheel turn or a stepping key would choose (and reload) item by item.
    choiceFromListOnly(cbbStock);
    bar->addWidget(cbbStock);
    cbbField = new QComboBox(Panel2);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    for (const auto &[item, col] : SearchFields)
        cbbField->addItem(QString::fromUtf8(item));
    // Starting with no field chosen makes btnSearchClick leave the filter's column empty, which
    // searches all the fields. Index 0 would limit the first search to the goods code.
    cbbField->setCurrentIndex(-1);
    choiceFromListOnly(cbbField);
    bar->addWidget(cbbField);
    bar->addWidget(new QLabel(QStringLiteral("查询内容"), Panel2));
    edtKey = new QLineEdit(Panel2);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    bar->addWidget(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), Panel2);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    bar->addWidget(cbxLike);
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), Panel2);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    bar->addWidget(btnSearch);
    btnCheckCount = new QCheckBox(QStringLiteral("启用库存报警，当库存数量小于"), Panel2);
    btnCheckCount->setObjectName(QStringLiteral("btnCheckCount"));
    bar->addWidget(btnCheckCount);
    edtCount = new QLineEdit(Panel2);
    edtCount->setObjectName(QStringLiteral("edtCount"));
    edtCount->setMaximumWidth(70);
    // The pattern only limits which characters can be typed. A lone "." passes it, so rowColor
    // still has to parse the text through number().
    edtCount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtCount));
    bar->addWidget(edtCount);
    bar->addWidget(new QLabel(QStringLiteral("时用红色来显示该记录"), Panel2));
    bar->addStretch(1);

    tvSpClass = new QTreeWidget(this);
    tvSpClass->setObjectName(QStringLiteral("tvSpClass"));
    tvSpClass->setHeaderHidden(true);
    tvSpClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSpClass->setFixedWidth(220);

    // The grid already sits in the body layout. It is taken out first so that the filter panel
    // comes above it and the grid can go back in beside the tree.
    bodyLayout()->removeWidget(DBGrid);
    bodyLayout()->addWidget(Panel2);
    // The tree keeps its width; the grid takes all the rest.
    auto *beside = new QHBoxLayout;
    beside->setContentsMargins(0, 0, 0, 0);
    beside->setSpacing(2);
    beside->addWidget(tvSpClass);
    beside->addWidget(DBGrid, 1);
    bodyLayout()->addLayout(beside, 1);

    const QString q = G.CountSet, m = G.MoneySet;
    std::vector<DBGridColumn> cols = {
        column("仓库名称", 90),          column("品牌", 70),        column("库存下限", 60),
        column("库存上限", 60),          column("条码", 90),        column("编码", 90),
        column("货品名称", 130),         column("规格型号", 90),    column("单位", 45),
        column("库存数量", 70, q, true), column("成本均价", 70, m, true), column("库存金额", 80, m, true),
        column("颜色", 50),              column("最后一次售价", 80), column("最后一次进价", 80),
        column("StockID", 50)};
    // Hides StockID, which must therefore stay the last entry of the list above. The row keys read
    // the id from the data set, not from this column.
    cols.back().Visible = false;
    DBGrid->setColumns(cols);
    DBGrid->setFooterCaption(QStringLiteral("合计"));
    DBGrid->setFooterVisible(true);
    DBGrid->setDataSet(&dm->dsQryViewStock);
    DBGrid->setRowColor([this](int row) { return rowColor(row); });

    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    // activated fires only when the user picks an item, so refilling the list from code does not
    // reload the stock through this connection. The next connection covers a box whose text
    // becomes empty.
    connect(cbbStock, &QComboBox::activated, this, [this] { cbbStockChange(); });
    connect(cbbStock, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (t.isEmpty() && m_filled)
            cbbStockChange();
    });
    // Filling the tree and selecting its first node also raise this signal. The m_filled test
    // keeps those from running a query each while openList is still at work.
    connect(tvSpClass, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_filled)
            tvSpClassChange();
    });
    // The threshold affects colours only, so the visible rows are repainted and no query runs.
    // m_redWarning holds the box's state for rowColor.
    auto repaint = [this] {
        m_redWarning = btnCheckCount->isChecked();
        DBGrid->viewport()->update();
    };
    connect(btnCheckCount, &QCheckBox::clicked, this, repaint);
    connect(edtCount, &QLineEdit::textEdited, this, repaint);
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    connect(N6, &QAction::triggered, this, [this] { N6Click(); });
}

// The order matters: the tree is filled and its first node selected while m_filled is still false,
// then the flag is set and the stock is loaded once. If the categories can't be read, the error is
// shown and the load still follows; with an empty tree it runs without a category filter.
void TfrmViewStock::openList()
{
    // Back on this page, the warehouse box shows its warehouse's name as another page left it.
    if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(window, &QMdiSubWindow::aboutToActivate, this, [this] { showWarehouseChoice(); });
    m_redWarning = btnCheckCount->isChecked();
    dm->ModuleIfTrue(QStringLiteral("mmViewStock"), this);
    try {
        LoadClassTree(QStringLiteral("ZlSpClass"), tvSpClass);
        tvSpClass->expandAll();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    if (tvSpClass->topLevelItemCount() > 0)
        tvSpClass->setCurrentItem(tvSpClass->topLevelItem(0));
    m_filled = true;
    tvSpClassChange();
}

// The control's name is the key under which the right is looked up, so it must be passed exactly.
// All cost corrections ask under "ToolButton2", not under their own menu entries.
bool TfrmViewStock::canUse(const char *control) const
{
    return allowedNow(QStringLiteral("mmViewStock"), QString::fromLatin1(control));
}

// Each call starts again from StockQuery and adds one condition per filter part that is set, so a
// new filter replaces the last one instead of narrowing it. An empty filter lists everything the
// global settings G.ShowZero and G.SpState let through.
void TfrmViewStock::LoadStock(const StockFilter &f)
{
    WaitCursor cursor;
    PleaseWait wait(QStringLiteral("正在获取数据...请稍后！"));
    db::DataSet &ds = dm->dsQryViewStock;
    ds.Close();
    // Names such as :key or :cls0 may remain from the previous load, and the new text may not
    // contain them.
    ds.clearBinds();
    QString sql = QString::fromUtf8(StockQuery);
    if (!f.classIds.empty()) {
        // Each category id gets its own placeholder: ids 5 and 8 become "a.ClassID IN (:cls0,
        // :cls1)" with the two values bound.
        QStringList holders;
        for (size_t i = 0; i < f.classIds.size(); ++i) {
            holders << QStringLiteral(":cls%1").arg(i);
            ds.bind(holders.back(), f.classIds[i]);
        }
        sql += QStringLiteral(" AND a.ClassID IN (%1)").arg(holders.join(QStringLiteral(", ")));
    }
    if (!f.text.isEmpty()) {
        // The chosen field is compared with the fixed list and only the list's column names enter
        // the SQL. The typed text itself is bound as :key.
        QStringList columns;
        for (const auto &[item, col] : SearchFields)
            if (f.column.isEmpty() || f.column == QString::fromUtf8(item))
                columns << QString::fromLatin1(col);
        QStringList conds;
        for (const QString &col : columns)
            conds << (f.exact ? col + QStringLiteral(" = :key") : Dialect::likeCI(dm->ADOCon, col, QStringLiteral(":key")));
        // The brackets hold the OR terms together. AND binds tighter, so without them a match in
        // one column would bypass the join and the other filters. All terms share the one :key
        // bound below.
        sql += QStringLiteral(" AND (%1)").arg(conds.join(QStringLiteral(" OR ")));
        ds.bind(QStringLiteral(":key"), f.exact ? f.text : Dialect::containsPattern(f.text));
    }
    if (f.warehouse) {
        sql += QStringLiteral(" AND b.StockID = :ck");
        ds.bind(QStringLiteral(":ck"), *f.warehouse);
    }
    // A nonzero ShowZero leaves out rows whose quantity is exactly zero; negative quantities stay
    // listed.
    if (G.ShowZero != 0)
        sql += QStringLiteral(" AND b.SpCount <> 0");
    if (G.SpState == 1) {
        sql += QStringLiteral(" AND a.SpState = :state");
        ds.bind(QStringLiteral(":state"), QStringLiteral("启用"));
    }
    ds.setCommandText(sql);
    try {
        // The former list was closed above, so a failed query does not leave old rows that look
        // like the new result. rowColor, currentRow and listedRows test Active() before reading.
        ds.Open();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

// Loads with an empty filter, so a refresh lists all categories and warehouses whatever the tree,
// the box and the search fields still show.
void TfrmViewStock::RefreshRecord()
{
    showWarehouseChoice();
    LoadStock({});
}

// With no warehouse chosen there is no name to bring up to date, so the list is not read.
void TfrmViewStock::showWarehouseChoice()
{
    if (!warehouseIdOf(cbbStock))
        return;
    try {
        fillWarehouseCombo(cbbStock);
    } catch (const db::DbError &) {
        // The box keeps what it showed; the next drop-down reads the list again.
    }
}

// Collects the ids of the selected node and of everything beneath it, so a parent category also
// lists its subcategories' goods: node 3 with children 7 and 9 gives 3, 7, 9. With no selection,
// or a node that carries no record, the ids stay empty and all categories are listed.
void TfrmViewStock::tvSpClassChange()
{
    StockFilter f;
    QTreeWidgetItem *node = tvSpClass->currentItem();
    // The lambda calls itself, which needs a named std::function captured by reference.
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *item) {
        TNoteRecord r;
        if (NodeRecord(item, &r))
            f.classIds.push_back(r.MainKey);
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
    };
    TNoteRecord rec;
    if (node && NodeRecord(node, &rec))
        collect(node);
    LoadStock(f);
}

// Filters by warehouse alone; the selected category and the search text play no part. Without a
// warehouse id all warehouses are listed.
void TfrmViewStock::cbbStockChange()
{
    StockFilter f;
    f.warehouse = warehouseIdOf(cbbStock);
    LoadStock(f);
}

// Combines the text with the chosen warehouse but not with the tree's category. Blank text drops
// the search condition, leaving only the warehouse filter.
void TfrmViewStock::btnSearchClick()
{
    StockFilter f;
    f.text = edtKey->text().trimmed();
    f.column = cbbField->currentIndex() >= 0 ? cbbField->currentText() : QString();
    f.exact = cbxLike->isChecked();
    f.warehouse = warehouseIdOf(cbbStock);
    LoadStock(f);
}

// The tests run in the order red, blue, green, and a later hit replaces an earlier one. With
// quantity 3, threshold 5, lower limit 10 and ShowGreen at 1, the row first turns red and ends
// dark green.
QColor TfrmViewStock::rowColor(int row) const
{
    const db::DataSet &ds = dm->dsQryViewStock;
    // Painting a row of the first screen must not wait for the rest of the list.
    if (!ds.Active() || row < 0 || row >= ds.LoadedCount())
        return {};
    auto value = [&](const QString &field) { return db::Money::fromVariant(ds.Value(row, field)); };
    const db::Money qty = value(QStringLiteral("库存数量"));
    QColor c;
    if (m_redWarning)
        if (const std::optional<db::Money> limit = number(edtCount->text()); limit && qty < *limit)
            c = QColor(Qt::red);
    // A limit of zero counts as not set. The comparisons are strict, so a quantity equal to its
    // limit keeps its colour.
    const db::Money hi = value(QStringLiteral("库存上限")), low = value(QStringLiteral("库存下限"));
    if (G.ShowBlue == 1 && !hi.isZero() && qty > hi)
        c = QColor(Qt::blue);
    if (G.ShowGreen == 1 && !low.isZero() && qty < low)
        c = QColor(Qt::darkGreen);
    return c;
}

std::optional<StockTools::RowKey> TfrmViewStock::currentRow() const
{
    const db::DataSet &ds = dm->dsQryViewStock;
    if (!ds.Active() || ds.IsEmpty() || ds.RecNo() < 0)
        return std::nullopt;
    return StockTools::RowKey{ds.AsInteger(QStringLiteral("StockID")), ds.AsString(QStringLiteral("编码")).trimmed()};
}

// Runs to RecordCount(), not to LoadedCount() as rowColor does, because a batch correction must
// also reach rows that were never painted. The result follows the current filter, so rows filtered
// out are not changed.
std::vector<StockTools::RowKey> TfrmViewStock::listedRows() const
{
    std::vector<StockTools::RowKey> out;
    const db::DataSet &ds = dm->dsQryViewStock;
    if (!ds.Active())
        return out;
    for (int r = 0; r < ds.RecordCount(); ++r)
        out.push_back({ds.Value(r, QStringLiteral("StockID")).toInt(), ds.Value(r, QStringLiteral("编码")).toString().trimmed()});
    return out;
}

void TfrmViewStock::ToolButton1Click()
{
    if (!canUse("ToolButton1"))
        return;
    WaitCursor cursor;
    try {
        // Lives inside the try block, so the notice is gone before the success or failure message
        // appears.
        PleaseWait wait(QStringLiteral("正在计算库存，请稍后...因计算机环境因素影响，需少许时间。"));
        // The window goes on (its user's input held) while a large book is recounted.
        QElapsedTimer told;
        told.start();
        // Events are handled at most about every 30 ms: a call after 12 ms returns at once, one
        // after 35 ms lets the window repaint and restarts the clock. Holding back user input
        // keeps a click from starting another action in the middle of the recount.
        StockTools::recount(dm->ADOCon, [&told] {
            if (told.elapsed() < 30)
                return;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            told.restart();
        });
    } catch (const db::DbError &e) {
        ShowWarning(QStringLiteral("计算失败。") + e.message(), Warn);
        return;
    }
    ShowInfo(QStringLiteral("计算完成，请点击本窗口的刷新按钮查看最新库存状态。"), Tip);
}

// Use by a bill is tested before the question, so nobody confirms a deletion that would be
// refused. deleteRow can still answer InUse, as a bill may have taken up the goods while the
// question was open.
void TfrmViewStock::ToolButton3Click()
{
    if (!canUse("ToolButton3"))
        return;
    const std::optional<StockTools::RowKey> row = currentRow();
    if (!row) {
        ShowWarning(QStringLiteral("当前没有库存记录可操作。"), Warn);
        return;
    }
    const QString inUse = QStringLiteral("已有单据在引用了此件货品，不能删除。");
    try {
        if (StockTools::usedByBill(dm->ADOCon, *row)) {
            ShowInfo(inUse, Tip);
            return;
        }
        if (!ShowQuestion(QStringLiteral("确定要删除此库存记录？删除后不能恢复。"), Ask))
            return;
        switch (StockTools::deleteRow(dm->ADOCon, *row)) {
        case StockTools::Outcome::Done:
            ShowInfo(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"), Tip);
            break;
        case StockTools::Outcome::InUse:
            ShowInfo(inUse, Tip);
            break;
        // The list is a snapshot, so the row may have been removed since it was loaded.
        default:
            ShowWarning(GoneText, Warn);
        }
    } catch (const db::DbError &e) {
        ShowWarning(QStringLiteral("删除失败。") + e.message(), Warn);
    }
}

namespace {
// The end of one correction: its success text, or the warning of a vanished row.
void tellOutcome(StockTools::Outcome o, const QString &success)
{
    // Any outcome but Done and NoPurchase is told as a vanished row.
    if (o == StockTools::Outcome::Done)
        ShowInfo(success, Tip);
    else if (o == StockTools::Outcome::NoPurchase)
        ShowInfo(QStringLiteral("没有采购进货记录"), Tip);
    else
        ShowWarning(GoneText, Warn);
}
QString doneText(const QString &code)
{
    return QStringLiteral("商品编码： ") + code + QStringLiteral(" 的商品成本价修改成功，点刷新按钮获取最新数据。");
}
} // namespace

std::optional<StockTools::RowKey> TfrmViewStock::correctionRow()
{
    if (!canUse("ToolButton2"))
        return std::nullopt;
    const std::optional<StockTools::RowKey> row = currentRow();
    if (!row)
        ShowWarning(QStringLiteral("没有库存数据。"), Warn);
    return row;
}

// The change shows its own success message as its last step, so an exception skips that message
// and only the failure is told.
void TfrmViewStock::runCorrection(const std::function<void()> &change, bool ownMessage)
{
    try {
        change();
    } catch (const db::DbError &e) {
        if (ownMessage)
            ShowError(e.message(), QStringLiteral("错误提示"));
        else
            ShowWarning(QStringLiteral("修改成本失败。") + e.message(), Warn);
    }
}

// The right and the row are settled before the user is asked to type. Cancelling or leaving the
// input blank ends quietly, text that is not a number is told, and nothing is written until the
// question is confirmed.
void TfrmViewStock::N1Click()
{
    const std::optional<StockTools::RowKey> row = correctionRow();
    if (!row)
        return;
    const std::optional<QString> typed = Dialogs::input(QStringLiteral("请输入成本"), QStringLiteral("请输入成本价"));
    if (!typed || typed->trimmed().isEmpty())
        return;
    const std::optional<db::Money> cost = number(*typed);
    if (!cost) {
        ShowInfo(QStringLiteral("请输入合法数字。"), Tip);
        return;
    }
    if (ShowQuestion(QStringLiteral("确定要设置当前的库存成本吗？"), Ask))
        runCorrection([&] { tellOutcome(StockTools::setCost(dm->ADOCon, *row, *cost), doneText(row->spCode)); });
}

void TfrmViewStock::N2Click()
{
    const std::optional<StockTools::RowKey> row = correctionRow();
    if (row && ShowQuestion(QStringLiteral("是否设置当前选中的库存成本价为商品资料中的预设进价？"), Ask))
        runCorrection([&] { tellOutcome(StockTools::setCostToPreset(dm->ADOCon, *row), doneText(row->spCode)); });
}

// Needs a purchase to take the price from; if there is none, tellOutcome says so instead of
// reporting success.
void TfrmViewStock::N3Click()
{
    const std::optional<StockTools::RowKey> row = correctionRow();
    if (row && ShowQuestion(QStringLiteral("确定要设置当前库存成本为最后一次采购价吗？"), Ask))
        runCorrection([&] {
            tellOutcome(StockTools::setCostToLastPurchase(dm->ADOCon, *row),
                        QStringLiteral("当前库存成本价已更新为最后一次采购价。点刷新按钮获取最新数据。"));
        }, true);
}

// The current row only serves as the check that the right is held and the list has a row; the rows
// changed are all those listed. An empty list therefore stops before the question.
void TfrmViewStock::N5Click()
{
    if (correctionRow() && ShowQuestion(QStringLiteral("是否批量设置库存成本价为商品资料中的预设进价？"), Ask))
        runCorrection([&] {
            StockTools::setCostsToPreset(dm->ADOCon, listedRows());
            ShowInfo(QStringLiteral("成本价修改成功，点刷新按钮获取最新数据。"), Tip);
        });
}

// Works on the listed rows like N5Click, but a failure shows the database's reason alone.
void TfrmViewStock::N6Click()
{
    if (correctionRow() && ShowQuestion(QStringLiteral("确定要批量修改成本价为最后一次采购价吗？"), Ask))
        runCorrection([&] {
            StockTools::setCostsToLastPurchase(dm->ADOCon, listedRows());
            ShowInfo(QStringLiteral("批量修改成本价成功。点击刷新按钮获取最新数据"), Tip);
        }, true);
}

// A current row with a blank goods code ends the call without a message. The grid itself is handed
// to the report.
void TfrmViewStock::PrintRecord()
{
    if (!hasRows()) {
        ShowWarning(QStringLiteral("没有数据可打印。"), Warn);
        return;
    }
    if (dm->dsQryViewStock.AsString(QStringLiteral("编码")).trimmed().isEmpty())
        return;
    report::printReport(btStockView, {}, {}, *DBGrid);
}
