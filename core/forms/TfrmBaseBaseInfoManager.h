#pragma once
#include "core/forms/FormTypes.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/TfrmBaseManager.h"
#include "platform/db/Connection.h"
#include "platform/ui/DBGridEh.h"

#include <functional>
#include <vector>

class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TfrmBaseBaseInfoInput;

// What a master-data list page is: its data, columns and delete rules. A page fills one in
// its constructor and the base does the rest; a page overrides an operation only where it
// differs.
struct MasterPage {
    QString menuName;                  // rights key of the page's menu item ("mmCkInfo")
    db::DataSet *dataSet = nullptr;    // the shared dataset the grid shows
    QString table;                     // rows are written back to / deleted from this table
    QString keyField;                  // key of a row; usage checks look for its value
    std::vector<DBGridColumn> columns;
    // Fields whose numbers follow a setting's mask ("SpPrice" and &G.PriceSet), read again at
    // each refresh: the settings may have changed since the page opened.
    std::vector<std::pair<QString, const QString *>> masks;
    QString sumTitles;                 // footer sums over these titles ("数量,金额")
    QString where;                     // the page's own condition, without WHERE
    QString orderBy;                   // " ORDER BY SpCode ASC"
    int rowLimit = 0;                  // most rows listed, as a LIMIT of the select (0: all)
    bool pleaseWait = false;           // the please-wait window shows while the list reopens
    QString noRowMessage;              // edit, view or delete without a current row
    // A column whose value is shown in place of the stored one (the default warehouse is the
    // one the settings name, whatever its row holds): set on every row after each opening
    // and after each run of the entry dialog; never written back.
    QString shownColumn;
    std::function<QVariant(const db::DataSet &ds, int row)> shownValue;

    // Tables whose column holding a value of the current row forbid the delete.
    struct Usage {
        QString table;
        QString column;
        QString field;   // the current row's field whose trimmed value is looked for; empty: the key
    };
    std::vector<Usage> usedBy;
    QString usedMessage;
    QString deleteQuestion;
    QString deleteFailed = QStringLiteral("删除失败。错误信息：");
    // Rows of other tables whose column holds the key's value: deleted with the row, in the
    // delete's transaction.
    std::vector<Usage> dependents;

    // Category tree on the left (left pages): the category table and the column of the rows
    // naming the category; a node lists its rows and those of every category below it.
    QString classTable;                // "ZlSpClass"
    QString classColumn;               // "ClassID"
    // The name column whose pinyin initials "生成拼音简码" writes into IMCode (left pages).
    QString pinyinNameColumn;
    // The print button becomes "导入"; it runs import (disabled while there is none) and
    // then lists every row again.
    bool importButton = false;
    std::function<void(QWidget *parent)> import;

    // The lines of the current row below the list (BOM lines): a select whose :sCode takes
    // the current row's key, and its columns. Empty: no lines grid.
    QString linesSelect;
    std::vector<DBGridColumn> lineColumns;

    // The entry dialog; null: the page has none.
    std::function<TfrmBaseBaseInfoInput *(QWidget *parent)> dialog;
};

// Master-data list pages: toolbar, grid, pop-up menu, navigation and sorting; the six
// operations run from buttons, menu items and a double-click.
class TfrmBaseBaseInfoManager : public TfrmBaseManager, public ListPageButtons {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoManager(QWidget *parent = nullptr);
    ~TfrmBaseBaseInfoManager() override;

    QToolBar *ttBar = nullptr;
    DBGridEh *DBGrid = nullptr;
    DBGridEh *DBGridDetail = nullptr;   // the lines of the current row, when the page has lines
    QMenu *PopupMenu = nullptr;

    const MasterPage &page() const { return m_page; }

protected:
    virtual void AddRecord();
    virtual void EditRecord();
    virtual void DelRecord();
    virtual void ViewRecord();
    // AWhere: a condition beginning with " WHERE ", or empty for every row; its values are
    // bound from whereBinds().
    virtual void RefreshRecord(const QString &AWhere);
    virtual void PrintRecord();

    // The page's description; binds the grid and sets up its columns and footer.
    void setPage(const MasterPage &page);
    // What a base below adds for the description's fields (called at the end of setPage).
    virtual void pageSet() {}
    // Values of the placeholders in the condition handed to RefreshRecord.
    db::Binds &whereBinds() { return m_whereBinds; }

    // Reopens the page's dataset from its select cut before WHERE, the condition, the page's
    // own condition and order; a database error is shown.
    // With the please-wait window, when asked, while the list reads.
    void reopen(const QString &AWhere, bool pleaseWait = false);
    // Reloads the lines grid for the current row (nothing without lines).
    void refreshLines();
    // Runs the page's entry dialog in a mode (false when there is no row to edit or view).
    bool runDialog(TOpType mode);
    // The value of the current row's key; empty when there is no current row.
    QVariant currentKey() const;
    bool hasCurrentRow() const;
    // The first table of usedBy holding the current row's value, or empty.
    QString usedIn() const;
    // The current row's value a use or dependent row holds: a text trimmed.
    QVariant lookedFor(const MasterPage::Usage &u) const;
    // The rows the page lists, or may list, come from the catalogue's column types: number
    // columns are searched as numbers.
    bool isNumberColumn(const QString &column) const;
    // Whether an operation behind a button may run from a menu item, key or double-click:
    // usable, and allowed by the rights as they stand now.
    bool canRun(const QToolButton *button) const;
    // The rights of the page's menu item for the button, asked now (a refusal says so).
    bool rightNow(const QToolButton *button) const;

    // The page's body below the toolbar (the left pages put their panel in front of the grid).
    QVBoxLayout *bodyLayout() const { return m_body; }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPopup();
    void showValues();

    MasterPage m_page;
    db::DataSet m_lines;
    int m_listener = 0;
    int m_shownListener = 0;
    db::Binds m_whereBinds;
    QVBoxLayout *m_body = nullptr;
    bool m_shown = false;
};
