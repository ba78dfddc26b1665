#pragma once
#include "core/forms/TfrmBaseManager.h"

class DBGridEh;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// "客户价格管理": sale prices per partner or per partner category over a grid of every goods
// item; edits stay in memory until saved.
class TfrmCustomPrice : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmCustomPrice(QWidget *parent = nullptr);

    QRadioButton *btnCustom = nullptr, *btnClass = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    QComboBox *cbb = nullptr;
    QLineEdit *edtNum = nullptr;
    QLabel *lbPercent = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BitBtn5 = nullptr;

    void BitBtn2Click();   // refresh
    void BitBtn3Click();   // batch rule
    void BitBtn4Click();   // save
    void BitBtn5Click();   // delete

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void loadCustomerTree();
    void loadClassTree();
    void nodeChosen(QTreeWidgetItem *node);
    // The chosen partner's code, or the chosen category's id; empty / -1 for the root or none.
    QString chosenCustomer() const;
    int chosenClass() const;
    bool m_shown = false;
};
