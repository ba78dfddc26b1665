#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"

#include <QSize>
#include <QStringList>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TfrmBaseBaseInfoInput;

// What a record picker is, as MasterPage is for a list page: its data, tree, search and
// buttons. The frame does the loading, filtering, searching, confirming and layout.
struct SelectPage {
    QString formName;                  // objectName and grid layout file; empty: no layout kept
    QString caption;
    QSize clientSize;
    QString hint;                      // the dialog's tooltip
    db::DataSet *dataSet = nullptr;    // a shared dataset, or
    QString ownSelect;                 // the select of a dataset of the picker's own
    std::vector<DBGridColumn> columns;
    bool multiSelect = false;

    QString classTable;                // category table of the tree; empty: no tree panel
    QString treeName = QStringLiteral("tvClass");
    bool reloadOnNodeChange = true;    // false: only a click on a node reloads
    QString stateColumn;               // rows listed by tree and search: stateColumn = activeValue
    QString activeValue;

    QStringList searchColumns;         // the keyword box searches these; empty: no box
    QString keyName;                   // objectName of the keyword box
    QString keyHint;                   // grey text of the empty keyword box
    int keyPixelSize = 0;
    QString searchOrder;               // appended to a keyword search (" ORDER BY dDate ASC")

    QString emptyMessage;              // confirming an empty list
    QString selectCaption = QStringLiteral("确定(&Y)");
    QString cancelName = QStringLiteral("btnClose");
    QString cancelCaption = QStringLiteral("取消(&C)");
    bool escCancels = false;
    bool freeDoubleClickConfirms = false;   // a double-click on the dialog outside its controls

    // The new-record button: right, the entry dialog's page dataset, the dialog.
    QString addName;
    QString addCaption;
    QString addMenu;
    db::DataSet *addPageDataSet = nullptr;
    std::function<TfrmBaseBaseInfoInput *(QWidget *parent)> addDialog;   // null: the button does nothing
};

// The record pickers over a category tree: goods, partners, employees.
class TfrmSelectBase : public TfrmBase {
    Q_OBJECT
public:
    TfrmSelectBase(const SelectPage &page, QWidget *parent = nullptr);
    ~TfrmSelectBase() override;

    const SelectPage &page() const { return m_page; }
    // The listed dataset (the shared one or the picker's own).
    db::DataSet &data() const { return *m_page.dataSet; }

    QTreeWidget *tree = nullptr;       // null without a category table
    QLineEdit *keyBox = nullptr;       // null without search columns
    DBGridEh *gdGrid = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnAdd = nullptr;
    QSplitter *Splitter1 = nullptr;

    // Confirms the current row: the empty-list warning, or the dialog accepts.
    void btnSelectClick();
    void btnCancelClick();
    void btnAddClick();
    // Lists the active rows of a node and its descendants (the root: every active row).
    bool loadNode(QTreeWidgetItem *node);
    // Lists the active rows where one of the columns contains the keyword, whatever the tree.
    bool searchKeyword(const QStringList &columns, const QString &keyword);
    // Reloads the dataset from its select cut before WHERE plus the clause; a failure is
    // shown and false returns.
    bool loadList(const QString &where, const db::Binds &binds = {});

protected:
    // On a confirmation, before the dialog closes: the descendant keeps its result.
    virtual void Confirmed() {}
    // Closed without a choice (cancel button, Esc or the window's close button).
    virtual void Cancelled() {}
    // Opening: the first list (default: the tree's root).
    virtual void LoadFirstList();
    // After the layout restore, which it may override.
    virtual void LayoutRestored() {}

    // The strip above the grid, for a descendant's own controls.
    QHBoxLayout *topStrip() const { return m_top; }
    QHBoxLayout *buttonStrip() const { return m_buttons; }

    bool FormKeyPress(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void done(int r) override;

private:
    void keyEntered();

    db::DataSet m_own;
    SelectPage m_page;
    QHBoxLayout *m_top = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    bool m_shown = false;
    bool m_layoutSaved = false;
    bool m_fillingTree = false;
};
