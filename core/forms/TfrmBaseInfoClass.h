#pragma once
#include "core/forms/TfrmBaseManager.h"

class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;

// Category tree pages: a toolbar over the tree of one category table.
class TfrmBaseInfoClass : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseInfoClass(QWidget *parent = nullptr);

    QToolBar *ttBar = nullptr;
    QToolButton *btnAdd = nullptr, *btnAddSub = nullptr, *btnMod = nullptr, *btnDel = nullptr;
    QToolButton *btnRefresh = nullptr, *btnClose = nullptr;
    // Present but hidden and disabled: the other list pages' buttons.
    QToolButton *btnView = nullptr, *btnExcel = nullptr, *btnPrint = nullptr, *btnFirst = nullptr;
    QToolButton *btnUp = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QTreeWidget *tvClass = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // The category table and the table whose ClassID refers to it. With them set, the five
    // operations default to the shared category functions, so a page needs nothing more.
    void setClassTables(const QString &classTable, const QString &refTable);
    const QString &classTable() const { return m_classTable; }
    // The menu item whose rights rows govern the page's buttons (applied when first shown).
    void setMenuName(const QString &menuName) { m_menuName = menuName; }

protected:
    virtual void AddClass();
    virtual void AddSubClass();
    virtual void EditClass();
    virtual void DelClass();
    virtual void RefreshClass();

    void showEvent(QShowEvent *event) override;

private:
    QString m_classTable;
    QString m_refTable;
    QString m_menuName;
    bool m_shown = false;
};
