#pragma once
#include "core/bill/StockForm.h"
#include "core/forms/FormTypes.h"
#include "core/report/PrintKind.h"
#include "platform/ui/DBGridColumn.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BillPosting;
class QWidget;
class TfrmBaseBillInput;
namespace db { class Connection; class DataSet; }

// One column of a bill's lines grid (column 0, the line number, is not listed).
struct BillLineColumn {
    // Warehouse: an id-name text chosen in a combo over the cell, stored as the id.
    enum Kind { Text, Quantity, Price, Money, Rate, Warehouse };
    QString title;          // grid title, also the layout file's key
    QString field;          // line-table column; empty: shown only, not stored
    Kind kind = Text;
    bool editable = true;
    QString mask;           // display mask of a stored figure loaded; empty: the plain figure
    int width = 80;
    bool required = false;  // a line in use must fill it (goods code and name, the figures)
    // A figure: quantity, price, amount or rate.
    bool numeric() const { return kind == Quantity || kind == Price || kind == Money || kind == Rate; }
};

// One stock effect of a bill at audit (un-audit does the opposite).
struct StockLeg {
    enum Cost { Adding, Removing, QuantityOnly };
    bool warehouseFromLine = false;               // the line's own column, else the header's
    QString warehouseColumn = QStringLiteral("CKid");
    bool fromHeader = false;                      // quantity, price, amount from the header
    QString qtyColumn = QStringLiteral("SpQty");
    QString priceColumn = QStringLiteral("JKPrice");
    QString amountColumn = QStringLiteral("SpMoney");
    int sign = 1;                                 // +1: stock rises at audit
    Cost cost = QuantityOnly;
    // How the stock pages show the leg.
    QString label;                                // 单据类型 of the movement detail ("采购入库单")
    QString qtyTitle, amountTitle;                // the summary's columns; no amount title: quantity only
    int place = 0;                                // the pair's place in the summary; the totals stand at 10
    bool shaded = true;                           // the summary tints the pair: green in, yellow out
};

// One money-account effect of a money bill at audit (un-audit takes it back).
struct AccountLeg {
    QString account;   // header column of the account id ("BankID", "BankInID")
    QString amount;    // header column of the amount ("InMoney")
    int sign = 1;      // +1: the account gains the amount at audit
};

// What a bill list page, its entry form and its posting need to know of a bill type.
// A bill type fills one; the frame does the rest.
struct BillDef {
    QString table;                  // header table ("CKJH"); lines in table + "_2"
    QString prefix;                 // code prefix ("JH.")
    QString handlerColumn;          // header column of the handler's name ("JhMan")
    QString remarkColumn;           // header column of the remark ("JhNote")
    QString menuName;               // rights key of the list page's menu item ("mmCKJH")
    QString formName;               // entry form's name ("frmCKJHBill")
    QString caption;                // list page caption ("采购入库单管理")
    QString billName;               // what the texts call one bill ("采购入库单")
    QString lineKind;               // goods filling kind ("JH", "SX", "RK" ...)
    // The print kind: the program's own are named in ReportKinds.h; a bill type added since
    // takes a fixed number of its own (the registry's test checks that no two are one).
    TBillType reportKind = TBillType(1);

    db::DataSet *dataSet = nullptr;             // the shared list dataset
    std::vector<DBGridColumn> listColumns;
    std::vector<DBGridColumn> detailColumns;
    // Opens the lines shown below the list for a bill; empty: the lines table as stored.
    std::function<void(db::DataSet &ado, const QString &code)> openDetail;
    QString sumTitles;                           // footer sums ("单据金额,优惠金额")
    std::vector<TFieldObj> searchFields;         // the fixed search-field list
    std::vector<BillLineColumn> lineColumns;     // grid columns 1..n
    int lineRows = 100;                          // rows of the lines grid

    bool invoiceCommand = false;                 // the pop-up item "更新发票号" (FpCode, IsFp)
    bool auditNoRowWarns = false;                // an (un-)audit on an empty list warns, else informs
    // "刷新" lists this month in every state; the search panel keeps what it shows (else it
    // shows that search too).
    bool refreshKeepsPanel = false;
    // A bill edited or (un-)audited from the page is read again where it stands in the list,
    // whether the panel's search still finds it or not.
    bool keepsChangedListed = false;

    // Single-row bills (opening balances, advances, bank bills): no lines table, and a new
    // bill is stored under the code shown when it was started.
    bool lineless = false;
    // Stored audited at once, with no audit step (opening balances).
    bool savedAudited = false;
    // Two kinds in one table: the column telling them apart and this kind's value.
    QString kindColumn;
    int kind = 0;

    enum UnauditCheck { NoCheck, SalesReceiptLines, PurchasePaymentLines };
    UnauditCheck unauditCheck = NoCheck;
    std::vector<StockLeg> stockLegs;
    std::vector<AccountLeg> accountLegs;         // money bills: the accounts an audit moves

    // The entry form's title band and the way Enter moves along a line; columns are named by
    // their field, or by their title where they store none.
    struct EntryForm {
        QString title;                                   // "其它出库单"
        bool gridHint = false;                           // the lines grid explains the goods lookup
        std::vector<std::pair<QString, QString>> route;  // Enter in the first goes on to the second
        QString last;                                    // Enter here goes on to the next line
        bool pickerFirst = false;                        // Enter in column 1 opens the picker first
        bool priceButton = false;                        // the price cell offers the price lookup
    } entry;

    // The entry form on the stock line layout; with it and without a `form` or `menu.page` of
    // its own the bill type gets the generic stock form and list page, and its tables are
    // declared from the description.
    std::optional<StockForm> stockForm;

    // The bill type's entry form and posting; without a posting the base's is used.
    std::function<TfrmBaseBillInput *(QWidget *parent)> form;
    std::function<std::unique_ptr<BillPosting>(const BillDef &, db::Connection &)> posting;

    // What a stored bill of the type keeps from deletion; empty members take the defaults
    // the stock legs give (see the functions below).
    struct Keeps {
        QStringList goods;                                     // tables whose SpCode names a goods item
        std::vector<std::pair<QString, QString>> warehouses;   // (table, column) naming a warehouse
        QString stockRow;     // the header's warehouse column that, with a line's goods, keeps a stock row
        bool noStockRow = false;   // its posting makes the row again when it needs one
    } keeps;
    // The lines (when they store goods) and the header when a stock leg reads its goods.
    QStringList goodsTables() const;
    // The stock legs' warehouse columns, the header's or the lines'.
    std::vector<std::pair<QString, QString>> warehouseColumns() const;
    // The first header-warehouse leg over the lines; empty: the bill keeps no stock row.
    QString stockRowColumn() const;

    // How a bill prints: its templates in "Reports/" (the dialog lists them in this order) and
    // its lines as the templates name them. No templates: the bill type prints nothing.
    struct Print {
        QStringList templates;
        std::vector<report::PrintColumn> lines;
    } print;

    // Its item in the main menu where the menu table does not list it: the top menu, the item
    // it follows (empty: the top menu's end), caption, picture, the list page it opens, and
    // its rights key (top * 10000 + n * 100, a block no other item takes; fixed once given).
    struct MenuItem {
        QString top, after, caption, picture;
        std::function<QWidget *(QWidget *parent)> page;
        int key = 0;
    } menu;

    // Its counters in the main window's reminder panel, each a count of its bills not audited
    // or not settled; a click on the count opens the list page (`menuName`).
    struct Reminder {
        QString name;             // "SysTipSXCHNotSh"; the count's label is "lbl" + name
        QString caption;          // "待审核销售单"
        bool unsettled = false;   // else: the bills not audited
        // The panel's section (sales, purchasing, warehouse, money, orders, ...) and its side
        // (0 left, 1 right): each side of a section lists its counters in registration order,
        // and sections stand a little apart.
        int column = 0;
        int section = 0;
    };
    std::vector<Reminder> reminders;

    // The data-clearing entry of the table ("清空其它出库表"); two kinds in one table give it once.
    QString clearingText;

    QString linesTable() const { return table + QStringLiteral("_2"); }
    // Index of the grid column (1-based) storing a line field; 0 when none.
    int lineColumnOf(const QString &field) const;
    // The same for a column named by its field, or by its title where it stores none.
    int entryColumnOf(const QString &name) const;

    // The page's texts; empty ones take their default made from billName.
    struct Texts {
        QString noRow, viewNoRow, deleteNoRow;   // the last two: empty is noRow
        QString auditedEdit, blankCode, auditedDelete, deleteQuestion;
        QString auditNoRow, alreadyAudited, auditOk, auditFailed;
        QString unauditNoRow, alreadyUnaudited, unauditBlocked, unauditOk, unauditFailed;
        QString changedMeanwhile, deleteFailed;
        QString codeTaken;
        QString invoiceNoRow;
    } texts;
    // The texts with every default filled in.
    Texts resolvedTexts() const;
};

// A bill type's names; its entry form is `form`, or without one "frm" + table + "Bill". Null
// texts stay empty.
BillDef namedBill(const char *table, const char *prefix, const char *man, const char *note, const char *menu,
                  const char *caption, const char *billName, const char *kind, TBillType report,
                  db::DataSet *list = nullptr, const char *form = nullptr);
// The same for names built from parts (a null `form` gives the default one).
BillDef namedBill(const QString &table, const QString &prefix, const QString &man, const QString &note,
                  const QString &menu, const QString &caption, const QString &billName, const QString &kind,
                  TBillType report, db::DataSet *list = nullptr, const QString &form = {});

// The trade line layout of purchase and sales bills: code, name, colour, specification,
// unit, quantity, price, discount, discounted price, amount, note.
std::vector<BillLineColumn> tradeLineColumns();

// The stock line layout of stock and material bills: code, name, colour, specification,
// unit, quantity, price, amount (quantity x price), note.
std::vector<BillLineColumn> stockLineColumns();

// Enter along a trade line: quantity, price, discount, note, then the next line.
BillDef::EntryForm tradeEntry(const QString &title, bool gridHint);
// Enter along a stock line: quantity, price, then the next line.
BillDef::EntryForm stockEntry(const QString &title, bool gridHint);
