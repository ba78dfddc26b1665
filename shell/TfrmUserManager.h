#pragma once
#include "platform/db/DataSet.h"

#include <QWidget>

class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "操作员权限管理": the operators and the rights of the selected one, a page of the main
// window. Only the administrator changes other operators; nobody raises their own rights.
class TfrmUserManager : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUserManager(QWidget *parent = nullptr);
    ~TfrmUserManager() override;

    // The one open page, or null.
    static TfrmUserManager *frmUserManager;

    QToolBar *tbTop = nullptr;
    QToolButton *btnAdd = nullptr;
    QToolButton *btnMod = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnSave = nullptr;
    QToolButton *btnSelectAll = nullptr;
    QToolButton *btnClean = nullptr;
    QToolButton *btnClose = nullptr;
    QTreeWidget *TVQX = nullptr;
    QTableWidget *DBGrid = nullptr;

    void ReloadUserList();
    void LoadUserRights(const QString &code);
    // The code of the selected row; empty when none.
    QString selectedCode() const;
    QString selectedName() const;
    void selectRow(int row);
    // Selects the operator of that code (compared as logins compare them), if listed.
    void selectCode(const QString &code);

public slots:
    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void btnSaveClick();
    void btnSelectAllClick();
    void btnCleanClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct TNoteRecord {
        int MainKey = 0;
        int UpKey = 0;
        QString ModuleChName;
        int IfForm = 0;
        int IsPop = 0;
    };
    void FillRightsTree(const QList<TNoteRecord> &rows);
    // Greys the nodes a cleared node above denies; the ticked ones among them.
    int markDenied();
    bool SaveUserRights(QString *refusal);
    bool DeleteUser(const QString &code);
    void setAllChecked(bool checked);
    bool allowed(const QString &control) const;
    void fillGrid();
    int hostTag() const;

    db::DataSet m_users;
    bool m_shown = false;
};
