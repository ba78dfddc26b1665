#pragma once
#include "core/bill/BillPosting.h"
#include "core/forms/FormTypes.h"
#include "core/forms/TfrmBase.h"

#include <QVariantMap>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class StringGrid;

// "BOM配料单": the editor of one bill of materials, a product and the components that make a
// stated quantity of it. Saved and deleted only; never audited.
class TfrmEditBom : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmEditBom(QWidget *parent = nullptr);
    ~TfrmEditBom() override;

    QLabel *lbTitle = nullptr;
    QLineEdit *edtCode = nullptr, *edtEmp = nullptr, *edtNote = nullptr, *edtSpCode = nullptr, *edtSpName = nullptr,
              *edtRemark = nullptr, *edtQty = nullptr, *edtDW = nullptr, *edtKg = nullptr, *edtSpColor = nullptr;
    QDateEdit *dDate = nullptr;
    QToolButton *btnEmp = nullptr, *btnSpCode = nullptr, *btnSpName = nullptr;
    QPushButton *btnAdd = nullptr, *btnSave = nullptr, *btnPrint = nullptr, *btnClose = nullptr, *btnSelectSp = nullptr;
    StringGrid *strGrid = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *mmDelRow = nullptr, *mmAddRow = nullptr, *mmClean = nullptr;

    TOpType FOpt = otAdd;

    void InitGrid();
    bool NewBill();
    bool CanSave();
    bool AddToSave();
    bool EditToSave();
    void PrintBill();
    void FillSpToGrid(const QString &AstrSpCode, const QString &AstrBillType, QTableView *gdGrid);
    void fillGoods(const std::vector<QVariantMap> &goods);
    void AddRecord();
    void EditRecord(const QString &ACode);
    void SaveFormInfo();
    void GetFormInfo();

    void btnSaveClick();
    void btnAddClick();
    void pickProduct();
    void pickComponents(bool byKeyword);
    void recomputeAmounts();
    // Enter on a cell: a typed code looked up, else on along the line.
    void enterInGrid();
    QString billCode() const { return m_code; }
    // The codes of the BOMs saved from the page since its last search: the list shows them
    // whether the search finds them or not. The page owns the list.
    QStringList *keptListed = nullptr;
    // Reads the list again, then appends each kept BOM it left out.
    static void relist(db::DataSet &list, const QStringList &kept);

protected:
    bool FormKeyPress(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    BillData formBill() const;
    void loadBom(const QString &code);
    void placeButton();

    QString m_code;   // the stored BOM's code; empty while new
    std::shared_ptr<const BillData> m_loaded;   // the stored BOM as shown, for its save
    QString m_lastError;
};
