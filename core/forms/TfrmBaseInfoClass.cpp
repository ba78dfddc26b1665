/*
 * Builds a toolbar and context menu over a category tree and runs the add, edit, delete and reload
 * operations on it. A button click goes through a virtual method, whose default hands the table
 * name and the tree to a shared category function and then reloads the tree. A page names its
 * tables with setClassTables() before it is first shown; while the category table is empty, the
 * default operations do nothing.
 */
#include "core/forms/TfrmBaseInfoClass.h"
#include "core/data/Tdm.h"
#include "core/forms/ClassTree.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBaseInfoClass::TfrmBaseInfoClass(QWidget *parent) : TfrmBaseManager(parent)
{
    QVBoxLayout *top = addPageLayout(this);
    ttBar = addPageToolBar(this, top);
    // Buttons passed with false still exist, so code that reaches for one finds a valid pointer,
    // but they start out neither visible nor usable.
    auto button = [this](const char *name, const QString &text, bool shown) {
        QToolButton *b = addToolButton(ttBar, name, text);
        if (!shown) {
            showToolButton(b, false);
            b->setEnabled(false);
        }
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("  新建同级  "), true);
    btnAddSub = button("btnAddSub", QStringLiteral("新建下级"), true);
    btnMod = button("btnMod", QStringLiteral("修改"), true);
    btnDel = button("btnDel", QStringLiteral("删除"), true);
    btnView = button("btnView", QStringLiteral("查看"), false);
    btnRefresh = button("btnRefresh", QStringLiteral("刷新"), true);
    btnExcel = button("btnExcel", QStringLiteral("导出"), false);
    btnPrint = button("btnPrint", QStringLiteral("打印"), false);
    btnFirst = button("btnFirst", QStringLiteral("首笔"), false);
    btnUp = button("btnUp", QStringLiteral("上笔"), false);
    btnNext = button("btnNext", QStringLiteral("下笔"), false);
    btnLast = button("btnLast", QStringLiteral("尾笔"), false);
    btnClose = button("btnClose", QStringLiteral("退出"), true);

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(19);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(tvClass, 1);

    // The question belongs to the click, not to DelClass(): an override needs no prompt of its
    // own, and code calling DelClass() directly gets none from here.
    auto ask = [this] {
        if (ShowQuestion(QStringLiteral("是否真的要删除该类别？"), QStringLiteral("系统询问")))
            DelClass();
    };
    onUsableClick(btnAdd, this, [this] { AddClass(); });
    onUsableClick(btnAddSub, this, [this] { AddSubClass(); });
    onUsableClick(btnMod, this, [this] { EditClass(); });
    onUsableClick(btnDel, this, ask);
    onUsableClick(btnRefresh, this, [this] { RefreshClass(); });
    onUsableClick(btnClose, this, [this] { close(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    addButtonItems(PopupMenu1, {{QStringLiteral("新增同级分类"), btnAdd}, {QStringLiteral("新增下级分类"), btnAddSub},
                                {QStringLiteral("修改当前分类"), btnMod}, {QStringLiteral("删除当前分类"), btnDel},
                                {QStringLiteral("刷新分类信息"), btnRefresh}});
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(tvClass->viewport()->mapToGlobal(p)); });
}

// Just stores the names; the tree is not reloaded here, so a change after the first show appears
// at the next refresh or operation.
void TfrmBaseInfoClass::setClassTables(const QString &classTable, const QString &refTable)
{
    m_classTable = classTable;
    m_refTable = refTable;
}

void TfrmBaseInfoClass::showEvent(QShowEvent *event)
{
    TfrmBaseManager::showEvent(event);
    // Loading waits for the first show because by then the tables can be set and the virtual call
    // reaches a page's override. Later shows keep the tree as it stands.
    if (!m_shown) {
        m_shown = true;
        // The page applies no rights of its own: its menu item is the only gate.
        RefreshClass();
    }
}

void TfrmBaseInfoClass::AddClass()
{
    if (m_classTable.isEmpty())
        return;
    AddSameClass(m_classTable, tvClass);
    // Reloads whether or not anything was added, since the outcome of the call above is not
    // examined.
    LoadClassTree(m_classTable, tvClass);
}

void TfrmBaseInfoClass::AddSubClass()
{
    if (m_classTable.isEmpty())
        return;
    AddSubClassItem(m_classTable, tvClass);
    LoadClassTree(m_classTable, tvClass);
}

void TfrmBaseInfoClass::EditClass()
{
    if (m_classTable.isEmpty())
        return;
    EditClassItem(m_classTable, tvClass);
    LoadClassTree(m_classTable, tvClass);
}

void TfrmBaseInfoClass::DelClass()
{
    if (m_classTable.isEmpty())
        return;
    // The referring table goes along here, unlike in the other operations.
    DelClassItem(m_classTable, m_refTable, tvClass);
    LoadClassTree(m_classTable, tvClass);
}

void TfrmBaseInfoClass::RefreshClass()
{
    if (!m_classTable.isEmpty())
        LoadClassTree(m_classTable, tvClass);
}
