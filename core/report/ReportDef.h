#pragma once
#include "core/data/TdmDataSets.h"
#include "core/report/ReportKinds.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

// A report page as a description: the one report page class reads it and does the rest,
// as a bill list page reads a BillDef.
namespace report {

enum class Mask { None, Count, Price, Money };

struct ReportColumn {
    QString field;           // field or alias of the statement
    QString title;
    Mask mask = Mask::None;
    bool visible = true;
    int width = 90;
};

// The kinds of filter row, each built once by the page: its picker or list, what its combo
// holds and how the text reaches the statement.
enum class FilterKind {
    Partner,        // partner picker, "code)name"; the code part is compared
    Employee,       // employee picker, the name
    GoodsCode,      // goods picker, the code
    GoodsName,      // goods picker, the name of the chosen goods (cancel keeps the text)
    GoodsSpec,      // goods picker, its specification (cancel keeps the text)
    GoodsClass,     // category picker on ZlSpClass, "id)name"; the id is compared
    Department,     // category picker on ZlEmployeeClass, "id)name"; the id is compared
    Warehouse,      // list of ZlCKInfo, "id)name"; the id is compared
    DeliveryState,  // "全部到货", "部份到货", "未到货"
    FeeItem,        // list of ZlFeeClass names
    AuditState,     // "未审核", "已审核"
};

struct ReportFilter {
    FilterKind kind;
    QString check;           // check box objectName ("btnUnit")
    QString combo;           // combo objectName ("cbbUnit")
    QString caption;         // check box caption
    QString column;          // the expression compared ("a.UnitCode"); fixed by code
    bool typing = true;      // the combo takes typed text
};

// One item of a statistics page's report type: grouped columns, sums, rows.
struct Grouping {
    QString item;            // "按销售客户统计"
    using Column = std::pair<QString, QString>;   // expression, alias (the title)
    std::vector<Column> groups;   // {"a.UnitCode", "客户编码"}
    std::vector<Column> sums;     // {"SUM(a.BillQty)", "销售总数量"}
    QStringList countTitles; // the sums shown with the quantity mask; the rest are money
    QString from;            // " FROM SXCH a"
    QString join;            // join conditions written in the WHERE clause; empty: none
    QString dateColumn = QStringLiteral("a.dDate");
    QString stateColumn = QStringLiteral("a.IsSH");
};

// The values of a page's panel at a refresh.
struct ReportInput {
    QDate from, to;
    std::vector<QString> values;   // per filter: the trimmed combo text when ticked, else empty
    int state = 1;                 // 1 audited, 0 drafts, -1 every bill
    int choice = 0;                // statistics: the type item; period sales: 1 for returns
};

// A statement ready to run; a non-empty error is the reason it cannot be built.
struct Statement {
    QString sql;
    db::Binds binds;
    QString error;
};

struct ReportDef {
    enum Kind { Detail, Statistics, Profit, PeriodSales, Ranking };
    enum StateChoice { NoState, StateRadios, AuditedOnly };
    enum Period { Day, Month, Year };
    enum Preset { NoPreset, MonthPresets, YearPresets, ProfitPresets };

    Kind kind = Detail;
    QString className;       // the one-instance key ("TfrmSXCHDetail")
    QString menuName;        // rights key ("mmSXCHDetail")
    QString caption;
    QString layoutName;      // objectName, the grid layout's name ("frmSXCHDetail")
    db::DataSet TdmDataSets::*dataSet = nullptr;

    std::vector<ReportColumn> columns;   // empty: the statement's own columns and aliases
    QString sumTitles;                   // footer sums; empty with kind Statistics: every sum
    bool footer = true;                  // false: an empty footer row, no sums and no "合计"
    bool autofit = false;
    bool titleSort = true;

    std::vector<ReportFilter> filters;
    QString select;                      // detail: the select list of the data module's set
    QString from;                        // detail: its family's tables and joins
    StateChoice state = StateRadios;
    QString dateColumn = QStringLiteral("a.dDate");
    QString stateColumn = QStringLiteral("a.IsSH");
    QString dateLabel1 = QStringLiteral("开始日期 "), dateLabel2 = QStringLiteral("结束日期 ");
    bool yearRange = false;              // opens on the calendar year, not the month

    std::vector<Grouping> groupings;     // statistics: the cbbType items

    // Period sales: deliveries or returns.
    Period period = Day;
    QString choiceCaption;               // radio group caption
    QStringList choiceTexts;             // btnSXCH, btnSXTH captions
    Preset preset = NoPreset;

    // Profit: the keys before the warehouse ("UnitCode, TheUnit" or "SXMan").
    QStringList profitKeys;

    bool viewButton = true, printButton = true, refreshButton = true;
    QString viewField = QStringLiteral("BillCode");
    std::function<void(const QString &code, QWidget *parent)> view;   // opens the bill read-only
    TBillType printKind = btSXDetail;

    struct Texts {
        QString failure;         // "生成销售出货明细报表出错："
        bool failureIsError = false;   // ShowError ("错误提示") rather than ShowWarning
        QString noRow;           // 查看 on an empty result
    } texts;
};

// The statement of a page for the panel's values, in the connection's dialect.
Statement buildStatement(const ReportDef &def, const ReportInput &in, const db::Connection &c);

// Runs the page's statement into its set: a SQL set opens on it; a profit set is filled
// from it with the costs and profits. Throws db::DbError; a failure leaves the set empty.
void runReport(const ReportDef &def, const ReportInput &in, db::Connection &c, db::DataSet &set);

// Profit of a row: amount - round4(quantity) x cost, rounded once half to even.
db::Money profitOf(db::Money amount, double quantity, db::Money cost);

// Preset ranges: "本月", "上月" ... for months from the shown end date and today; "今年",
// "去年", "近N年" for years. False for an unknown item.
bool monthPreset(const QString &item, const QDate &today, const QDate &shownEnd, QDate *from, QDate *to);
bool yearPreset(const QString &item, const QDate &today, QDate *from, QDate *to);

} // namespace report
