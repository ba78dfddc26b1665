#pragma once
#include "core/bill/BillDef.h"
#include "core/bill/EditLock.h"
#include "core/bill/BillPosting.h"
#include "core/forms/FormTypes.h"
#include "core/forms/TfrmBaseInput.h"

#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class DropDownCombo;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTableView;
class QToolButton;
class StringGrid;

// Bill entry forms: header, lines grid and the save, audit, print and new-bill buttons. A
// bill form supplies its header controls and values; the base turns the grid into a
// BillData and calls the bill type's posting. Enter is routed by the lines grid.
class TfrmBaseBillInput : public TfrmBaseInput {
    Q_OBJECT
public:
    // The form's name is the bill description's form name (objectName, layout file key).
    explicit TfrmBaseBillInput(const BillDef &def, QWidget *parent = nullptr);
    ~TfrmBaseBillInput() override;

    QLabel *lbTitle = nullptr, *imgNo = nullptr, *imgYes = nullptr, *lbEmp = nullptr;
    QDateEdit *dDate = nullptr;
    QLineEdit *edtEmp = nullptr, *edtRemark = nullptr, *edtMyCode = nullptr, *edtFpCode = nullptr;
    QToolButton *btnEmp = nullptr;
    StringGrid *strGrid = nullptr;
    QPushButton *btnSelectSP = nullptr, *btnQueryPrice = nullptr;
    QComboBox *cbbStock = nullptr;     // over a warehouse cell of the current line
    QLineEdit *edtSn = nullptr;        // 扫描条码, on forms that scan goods (addBarcodeBox)
    QWidget *pnlSn = nullptr;          // its panel, at the bottom left under the lines
    QPushButton *btnSh = nullptr, *btnPrint = nullptr;
    QWidget *pnlHeader = nullptr;      // where a bill form puts its own header controls
    QMenu *PopupMenu = nullptr;
    QAction *mmAddSp = nullptr, *N2 = nullptr, *mmAddRow = nullptr, *mmDel = nullptr, *mmClean = nullptr,
            *mmPrint = nullptr;

    const BillDef &bill() const { return m_def; }
    TOpType mode() const { return FOpt; }
    QString billCode() const;
    // Every new bill this form stored since it opened, in order (a 开单 starts the next).
    const QStringList &storedCodes() const { return m_stored; }
    bool ifSave() const { return FIfSave; }

    virtual void InitGrid();
    virtual bool ShBill();
    virtual bool AddToSave();
    virtual bool EditToSave();
    // After a save stored the bill: `stored` is the bill as its posting wrote it.
    virtual void billStored(const BillData &stored);
    virtual void PrintBill();
    // Checks header and lines; on the first problem a warning, the focus there, and false.
    virtual bool CanSave();
    virtual bool NewBill();
    virtual void AddRecord();
    virtual void EditRecord(const QString &ABillCode);
    virtual void ViewRecord(const QString &ABillCode);
    virtual void FillSpToGrid(const QString &AstrSpCode, const QString &AstrBillType, QTableView *gdGrid, int iCK);
    // The goods rows chosen (SpCode, SpName, SpColor, SpKg, SpDw, SpPrice, SpOutPrice, SpNote).
    // Without withNote the lines' notes stay as they are.
    void fillGoods(const std::vector<QVariantMap> &goods, const QString &billKind, int iCK, bool withNote = true);
    void FillSpToGrid_Sn(const QString &AstrSpSN, const QString &AstrBillType, int iCK);
    // Enter in a barcode box: the goods filled (FillSpToGrid_Sn, no warehouse), the form's
    // recount, and the box's text selected for the next scan.
    void scanBarcode(QLineEdit *box, const QString &billKind);
    // The goods button of a form that finds goods (lookUpGoods): the goods picker on the goods
    // warehouse, once goods may be chosen.
    void btnSelectSPClick();
    // Enter in the barcode box.
    void edtSnKeyPress();
    void FillCKInfo(QComboBox *box);
    void FillDepotInfo(QComboBox *box);
    void SaveCusInfo(const QString &cusCode);
    void DeleteDetailInfo(const QString &strDetailTableName, const QString &strBillCode, int iSH);

    void SaveFormInfo();
    void GetFormInfo();
    QString layoutFile() const;

    // The bill as the form holds it: header values and every line in use. False (after a
    // warning naming line and column) when a numeric cell is not a number.
    bool gridToBill(BillData &out, bool warn);

    // The save's check of the lines, the same for every form and driven by the line columns:
    // each line in use fills its `required` cells, its figures are numbers and its texts fit
    // their stored columns ("第1行备注不能超过255个字符。"), and one line at least is in use.
    // `incomplete` is the form's text for a line lacking a cell and for no line, the cursor on
    // the line's first figure; empty: the empty cell is named ("第1行“数量”不能为空。") and no
    // line is "请录入单据明细。". Without `nameBadNumber` a figure that is no number gets
    // `incomplete` too. False after the warning.
    struct LineCheck {
        QString incomplete;
        bool nameBadNumber = true;
    };
    bool checkLines(const LineCheck &check);
    // The line number a warning names for a grid row: the one the form shows.
    int shownLine(int row) const;

    void btnSaveClick();
    void btnShClick();
    void btnAddClick();

    QString FCusCode, FCusAddr, FCusPhone, FCusMan, FYsMoney, FYfMoney;
    double FJK = 1;

protected:
    // After fillGoods put goods on a line (picker or barcode): what a bill form adds or clears.
    virtual void lineFilled(int row);
    // After lines were filled (goods scanned or picked), removed or cleared: the form's
    // amounts and totals.
    virtual void goodsFilled();
    // Header values of the bill form (the base gives date, handler, remark, own number).
    virtual QVariantMap headerValues() const;
    // Shows a stored header in the form's controls.
    virtual void showHeader(const QVariantMap &header);
    std::unique_ptr<BillPosting> posting() const;
    // False, showing nothing, when the bill is not stored (deleted meanwhile).
    bool loadBill(const QString &code);
    void fillStoredLines(const BillData &d);
    void clearLines();
    bool lineInUse(int row) const;
    int column(const QString &field) const { return m_def.lineColumnOf(field); }
    // The grid columns of the line fields the forms compute with; 0 where the bill has none.
    struct LineFields {
        int code = 0, name = 0, qty = 0, price = 0, jk = 0, jkPrice = 0, money = 0;
    };
    LineFields lineFields() const;
    void showStamp(bool audited);
    // The form shows a bill only: view mode, no save, audit or new bill, no cell editable.
    void viewOnly();
    // Controls beside the grid that edit the bill (partner, account, product, figures ...):
    // inert, as the grid is, while the form shows a stored bill (saved until 开单, or viewed).
    void editsTheBill(std::initializer_list<QWidget *> controls);
    // The end of a new bill on a goods form: the default handler and the totals boxes at 0.
    void newBillDefaults(std::initializer_list<QLineEdit *> totals);
    // btnEmp opening the employee picker (not in view mode): in the header grid's column
    // `gridColumn` beside edtEmp, or with edtEmp in that cell, edtEmp's own (`withBox`). A
    // cancelled pick clears the box where `cancelClears`.
    void addEmployeePicker(int gridColumn, bool withBox = false, bool cancelClears = false);
    virtual void enterInGrid();
    void placePickers();

    // A box, or a "..." picker button, of a bill form's own header or totals.
    static QLineEdit *lineEdit(QWidget *parent, const QString &name, bool readOnly = false);
    // The panel under the grid with the bill's read-only amount and quantity boxes; the form
    // lays out the rest of it.
    QHBoxLayout *totalPanel(QWidget *&panel, QLineEdit *&money, QLineEdit *&qty);
    static QToolButton *pickerButton(QWidget *parent, const QString &name);
    // One id-name text (or none) shown as the combo's only item.
    static void showChoice(QComboBox *box, const QString &idName);
    // The id before ")" of an id-name text; -1 when there is none.
    static int idOf(const QString &idName);
    // The box lists the warehouses each time it drops down, keeping its choice.
    void listWarehouses(DropDownCombo *box);
    // Reopens dm->dsQrySelectSp on the goods a keyword typed in the grid finds; a failure is
    // shown, the list closed, and false.
    bool openTypedGoods(const QString &keyword);
    // The goods picker of a kind on a warehouse (filtered: the keyword search's goods); the
    // goods chosen fill lines, priced for `fillWarehouse` (-1: none). False when none is chosen.
    bool chooseGoods(const QString &pickerKind, int warehouseId, bool filtered, int fillWarehouse);
    // Every goods line's code names a goods item and was not typed over its goods: else a
    // warning naming the line, and false.
    bool linesNameTheirGoods();
    // A failure's text followed by the reason m_lastError holds.
    QString withReason(const QString &text) const;
    // A failed save's database refusal (m_lastError) as a warning; the base's "保存失败"
    // follows it alone; `saved` passes through.
    bool warnSaveRefusal(bool saved);
    // The save's first checks, a bill code and a handler: a warning and false without one.
    bool codeAndHandlerGiven();
    // With NoOutStock, a question for each line whose quantity is above the warehouse's stock;
    // false when the user declines one.
    bool stockQuestionsAnswered(int qtyColumn, int warehouseId);

    // How a form of goods lines finds its goods: the picker's kind, whether filled lines are
    // priced for the goods warehouse, the refusals while none is chosen, and whether Enter on
    // a filled line's code looks it up only when the code was typed over its goods.
    struct GoodsLookup {
        QString pickerKind;
        bool fillWithWarehouse = true;
        QString noWarehouseEnter, noWarehouseButton;
        bool onlyTypedOver = false;
        bool activeOnly = true;   // a typed code finds goods "启用" only
    };
    // The form finds goods so: by its goods button and by a code typed into the grid's first
    // column and ended by Enter.
    void lookUpGoods(const GoodsLookup &lookup);
    // The barcode box in the header grid's row 3; a scan fills lines of `kind`.
    void addBarcodeBox(const QString &kind);
    // The warehouse the goods come from (-1: none chosen) and its box, if the form has one.
    virtual int goodsWarehouseId() const { return -1; }
    virtual DropDownCombo *goodsWarehouseBox() const { return nullptr; }
    // The lines grid takes goods, and the form's pickers write into it: not in view mode, nor
    // once the bill is saved (until "开单").
    bool linesTakeGoods() const;
    // Whether goods may be chosen now (for the keyword search when `typed`); else tells why.
    virtual bool goodsAllowed(bool typed);
    // The first cell a user types into after picking goods onto a line.
    virtual int firstFigureColumn() const;
    // Without a goods warehouse: the warning, its box dropped down, and false.
    bool checkWarehouse(const QString &text);
    void findGoods(const QString &keyword);
    void pickGoods(bool filtered);

    bool FormKeyPress(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Each operation's window caption; an empty one leaves the caption as it is.
    struct Captions {
        QString add, edit, view;
    };
    Captions m_captions;
    void showCaption(TOpType op);

    TOpType FOpt = otAdd;
    bool FIfSave = false;
    bool FisSh = false;
    QString m_code;          // the stored bill's code; empty while new
    std::shared_ptr<const BillData> m_loaded;   // the stored bill as shown, for its save
    QString m_lastError;
    // The audit's warning for a bill not (or no longer) stored.
    QString m_notSaved = QStringLiteral("单据尚未保存，不能执行审核操作。");
    // How a failed audit from the form is told: the base's error box, a warning "提示：" + the
    // reason (orders, sales returns), or an error "错误：" + the reason (purchase returns).
    enum class AuditFailure { Base, Warning, Error };
    AuditFailure m_auditFailure = AuditFailure::Base;

private:
    // The editing controls are locked while a stored bill is shown.
    void showsStored(bool stored) { m_editors.set(stored); }
    EditLock m_editors;
    BillDef m_def;
    QStringList m_stored;
    std::optional<GoodsLookup> m_goods;
    QString m_barcodeKind;
};

// Opens the bill's entry form read-only (query pages showing the bill behind a row); a
// failure to open it is shown.
void viewBill(const BillDef &def, const QString &code, QWidget *parent);

// Money, prices and quantities as plain decimal text: no grouping, no trailing zeros.
QString plainNumber(const QVariant &v);
