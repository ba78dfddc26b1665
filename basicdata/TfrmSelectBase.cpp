/*
 * Runs a record picker from a SelectPage description: an optional category tree and keyword box
 * beside a grid, with buttons to confirm, add or cancel. The first show fills the tree, loads the
 * first list and restores the grid layout. Tree nodes and keywords each become a WHERE clause with
 * binds, and loadList runs it on the one dataset the grid shows, so each load replaces the one
 * before. Confirming calls Confirmed() and then accepts; any other ending reaches Cancelled()
 * through done(), which also saves the layout.
 */
#include "basicdata/TfrmSelectBase.h"
#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/ClassTree.h"
#include "core/forms/MsgBox.h"
#include "basicdata/PickerEntryDialogs.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The node's category id and those of its descendants, depth first in tree order.
void collectIds(const QTreeWidgetItem *node, QList<int> &ids)
{
    // A node without a category record adds no id, but its children are still visited.
    TNoteRecord rec;
    if (NodeRecord(node, &rec))
        ids << rec.MainKey;
    for (int i = 0; i < node->childCount(); ++i)
        collectIds(node->child(i), ids);
}
} // namespace

TfrmSelectBase::TfrmSelectBase(const SelectPage &page, QWidget *parent) : TfrmBase(parent), m_page(page)
{
    // The picker's own dataset is used when a select is given, even if a shared dataset is set
    // too, or when there is no shared one. m_page is a copy, so redirecting its pointer leaves the
    // caller's page alone.
    if (!m_page.ownSelect.isEmpty() || !m_page.dataSet) {
        m_own.setConnection(dm ? &dm->ADOCon : nullptr);
        m_own.setDesignText(m_page.ownSelect);
        m_page.dataSet = &m_own;
    }
    setObjectName(m_page.formName);
    setWindowTitle(m_page.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    if (m_page.clientSize.isValid())
        resize(m_page.clientSize);
    if (!m_page.hint.isEmpty())
        setToolTip(m_page.hint);
    // Enter is this dialog's own: it searches, confirms or does nothing.
    setEnterAsTab(false);

    auto *outer = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    outer->addWidget(Splitter1, 1);
    if (!m_page.classTable.isEmpty()) {
        tree = new QTreeWidget(Splitter1);
        tree->setObjectName(m_page.treeName);
        tree->setHeaderHidden(true);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Splitter1->addWidget(tree);
    }
    auto *right = new QWidget(Splitter1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_top = new QHBoxLayout;
    rightLayout->addLayout(m_top);
    if (!m_page.searchColumns.isEmpty()) {
        keyBox = new QLineEdit(right);
        keyBox->setObjectName(m_page.keyName);
        keyBox->setPlaceholderText(m_page.keyHint);
        if (m_page.keyPixelSize > 0) {
            QFont f = keyBox->font();
            f.setPixelSize(m_page.keyPixelSize);
            keyBox->setFont(f);
        }
        keyBox->installEventFilter(this);
        m_top->addWidget(keyBox, 1);
    }
    gdGrid = new DBGridEh(right);
    gdGrid->setObjectName(QStringLiteral("gdGrid"));
    gdGrid->setFontSize(G.FontSize);
    gdGrid->setSelectionMode(m_page.multiSelect ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
    gdGrid->setDataSet(m_page.dataSet);
    if (!m_page.columns.empty())
        gdGrid->setColumns(m_page.columns);
    rightLayout->addWidget(gdGrid, 1);
    Splitter1->addWidget(right);
    // The grid side is added last, so this index fits with or without a tree: 1 or 0.
    Splitter1->setStretchFactor(Splitter1->count() - 1, 1);
    if (tree)
        Splitter1->setSizes({200, 700});

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog an auto-default button would answer Enter by itself; FormKeyPress decides
        // what Enter does here.
        b->setAutoDefault(false);
        m_buttons->addWidget(b);
        return b;
    };
    btnSelect = button(QStringLiteral("btnSelect"), m_page.selectCaption);
    if (!m_page.addName.isEmpty()) {
        btnAdd = button(m_page.addName, m_page.addCaption);
        QPalette p = btnAdd->palette();
        p.setColor(QPalette::ButtonText, Qt::red);
        btnAdd->setPalette(p);
    }
    btnCancel = button(m_page.cancelName, m_page.cancelCaption);
    outer->addLayout(m_buttons);
    gdGrid->setFocus();

    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectBase::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectBase::btnCancelClick);
    if (btnAdd)
        connect(btnAdd, &QPushButton::clicked, this, &TfrmSelectBase::btnAddClick);
    connect(gdGrid, &DBGridEh::rowDoubleClicked, this, &TfrmSelectBase::btnSelectClick);
    if (tree) {
        // currentItemChanged also fires for keyboard moves and while the tree is being filled,
        // hence the m_fillingTree test. itemClicked comes only from a real click and needs no such
        // guard.
        if (m_page.reloadOnNodeChange) {
            connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
                if (!m_fillingTree && node)
                    loadNode(node);
            });
        } else {
            connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
                if (node && !node->text(0).isEmpty())
                    loadNode(node);
            });
        }
    }
}

TfrmSelectBase::~TfrmSelectBase()
{
    // The grid outlives this object's members; it must let go of the own dataset first.
    gdGrid->setDataSet(nullptr);
}

void TfrmSelectBase::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // A dialog can be shown more than once; the tree, first list and layout are loaded only the
    // first time, so a later show keeps the user's place.
    if (m_shown)
        return;
    m_shown = true;
    if (btnAdd)
        btnAdd->setEnabled(dm && dm->CanUse(m_page.addMenu));
    if (tree) {
        // Selection changes during the fill would each start a query; the flag holds them back and
        // LoadFirstList does one load afterwards.
        m_fillingTree = true;
        LoadClassTree(m_page.classTable, tree);
        m_fillingTree = false;
    }
    LoadFirstList();
    if (dm && !m_page.formName.isEmpty())
        dm->GetDBGridCol(m_page.formName, gdGrid);
    LayoutRestored();
    gdGrid->setFocus();
}

void TfrmSelectBase::LoadFirstList()
{
    // Without a tree, or with an empty one, the node is null and loadNode lists every active row.
    loadNode(tree ? tree->topLevelItem(0) : nullptr);
}

void TfrmSelectBase::done(int r)
{
    // The cancel button, Esc and the window's close button all end here.
    if (r != QDialog::Accepted)
        Cancelled();
    if (!m_layoutSaved && dm && !m_page.formName.isEmpty()) {
        // Set before the attempt, so a failed save is not tried again. Errors are swallowed
        // because a layout that cannot be stored must not keep the dialog from closing.
        m_layoutSaved = true;
        try {
            dm->SaveDBGridCol(m_page.formName, gdGrid);
        } catch (...) {
        }
    }
    TfrmBase::done(r);
}

bool TfrmSelectBase::loadList(const QString &where, const db::Binds &binds)
{
    db::DataSet *ds = m_page.dataSet;
    if (!ds)
        return false;
    QString failure;
    {
        WaitCursor wait;   // gone before the error box shows
        try {
            ds->Close();
            // The command is rebuilt each time from the design text, never from the last command,
            // so conditions do not pile up from one load to the next. The clause must bring its
            // own leading space and WHERE.
            ds->setCommandText(CutWhere(ds->designText()) + where);
            ds->clearBinds();
            for (const auto &b : binds)
                ds->bind(b.first, b.second);
            ds->Open();
        } catch (const db::DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    return true;
}

bool TfrmSelectBase::loadNode(QTreeWidgetItem *node)
{
    QString where = QStringLiteral(" WHERE %1 = :state").arg(m_page.stateColumn);
    db::Binds binds{{QStringLiteral(":state"), m_page.activeValue}};
    QList<int> ids;
    if (node)
        collectIds(node, ids);
    // Ids 3, 5 and 8 give " AND ClassID IN (:c0,:c1,:c2)" with one bind each. With no ids the
    // clause is left out, since standard SQL has no empty IN list.
    if (!ids.isEmpty()) {
        QStringList names;
        for (int i = 0; i < ids.size(); ++i) {
            names << QStringLiteral(":c%1").arg(i);
            binds.emplace_back(names.last(), ids[i]);
        }
        where += QStringLiteral(" AND ClassID IN (%1)").arg(names.join(QLatin1Char(',')));
    }
    return loadList(where, binds);
}

bool TfrmSelectBase::searchKeyword(const QStringList &columns, const QString &keyword)
{
    const QString key = keyword.trimmed();
    // The box's hint text does not count as a keyword. A refused search returns false and leaves
    // the current list as it is.
    if (key.isEmpty() || key == m_page.keyHint || columns.isEmpty() || !dm)
        return false;
    db::Binds binds;
    QStringList likes;
    for (int i = 0; i < columns.size(); ++i) {
        // Each column gets a placeholder of its own, :k0, :k1 and so on, all bound to the same
        // pattern.
        const QString name = QStringLiteral(":k%1").arg(i);
        likes << Dialect::likeCI(dm->ADOCon, columns[i], name);
        binds.emplace_back(name, Dialect::containsPattern(key));
    }
    // A picker without states (bills of materials) searches every row.
    if (m_page.stateColumn.isEmpty())
        return loadList(QStringLiteral(" WHERE (%1)").arg(likes.join(QStringLiteral(" OR "))) + m_page.searchOrder, binds);
    // AND binds tighter than OR, so the parentheses below matter: without them the state would
    // restrict only the first column, and inactive rows could match through the others.
    binds.emplace_back(QStringLiteral(":state"), m_page.activeValue);
    return loadList(QStringLiteral(" WHERE %1 = :state AND (%2)").arg(m_page.stateColumn, likes.join(QStringLiteral(" OR ")))
                        + m_page.searchOrder,
                    binds);
}

void TfrmSelectBase::btnSelectClick()
{
    const db::DataSet *ds = m_page.dataSet;
    if (!ds || !ds->Active() || ds->IsEmpty() || ds->RecNo() < 0) {
        ShowWarning(m_page.emptyMessage, QStringLiteral("系统警告"));
        return;
    }
    // The descendant reads its result while the row is still current, before accept() ends the
    // dialog.
    Confirmed();
    accept();
}

void TfrmSelectBase::btnCancelClick()
{
    reject();
}

void TfrmSelectBase::btnAddClick()
{
    // The right is tested again because this method is public and can be called without the
    // button, which is only disabled on show.
    if (!dm || !dm->CanUse(m_page.addMenu))
        return;
    RunAddDialog(m_page.addPageDataSet, m_page.addDialog, this);
    // Every row, whatever its state or category, so the new one is in sight.
    loadList(QString());
}

void TfrmSelectBase::keyEntered()
{
    if (keyBox)
        searchKeyword(m_page.searchColumns, keyBox->text());
}

bool TfrmSelectBase::eventFilter(QObject *watched, QEvent *event)
{
    if (keyBox && watched == keyBox) {
        // The box starts empty each time it gains focus. The event is still passed on, so normal
        // focus handling goes ahead.
        if (event->type() == QEvent::FocusIn) {
            keyBox->clear();
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

bool TfrmSelectBase::FormKeyPress(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The tests run from the most specific focus to the most general, and true means the key is
    // used up. Down drops the typed text and moves to the grid without reloading, so the found
    // rows stay listed.
    if (keyBox && focus == keyBox) {
        if (enter) {
            keyEntered();
            return true;
        }
        if (event->key() == Qt::Key_Down) {
            keyBox->clear();
            gdGrid->setFocus();
            return true;
        }
    }
    // Focus may sit on a widget inside the grid, so descendants count as the grid. With multiple
    // selection the current row joins the selected ones: rows 2 and 5 selected with row 7 current
    // confirms 2, 5 and 7.
    if (enter && (focus == gdGrid || (focus && gdGrid->isAncestorOf(focus)))) {
        if (m_page.multiSelect && gdGrid->currentIndex().isValid())
            gdGrid->selectionModel()->select(gdGrid->currentIndex(),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        btnSelectClick();
        return true;
    }
    // Esc is used up even when it does not cancel; passed on, it could reach the usual dialog
    // handling, which closes the window.
    if (event->key() == Qt::Key_Escape) {
        if (m_page.escCancels)
            btnCancelClick();
        return true;
    }
    if (enter) {
        // A focused button still answers Enter; elsewhere Enter does nothing here.
        if (auto *b = qobject_cast<QPushButton *>(focus)) {
            b->click();
            return true;
        }
        return true;
    }
    return TfrmBase::FormKeyPress(event);
}

void TfrmSelectBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt passes a double-click up to the dialog only when the child under the mouse did not accept
    // it, so one on a grid row comes through rowDoubleClicked instead.
    TfrmBase::mouseDoubleClickEvent(event);
    if (m_page.freeDoubleClickConfirms)
        btnSelectClick();
}
