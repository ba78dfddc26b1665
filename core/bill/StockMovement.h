#pragma once
#include "core/bill/BillDef.h"
#include "core/data/Schema.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <optional>
#include <vector>

// The stock movement of every bill type: each registered bill type's stock legs, gathered
// in one table, and the statements the stock pages, the recount and the usage checks build
// over it. Table and column names come only from the legs; every value is bound.
struct Movement {
    QString table;    // header table; lines in table + "_2"
    StockLeg leg;
};

namespace StockMovement {

// The legs of every registered bill type, in the order the bill types were added.
std::vector<Movement> legs();

// Columns the legs read that a bill table may still lack, and an index on each header's dDate.
void declareColumns(Schema::Catalog &c);

enum class States { Audited, Drafts, All };

struct Filter {
    QDate first, last;                  // the period, both days included; invalid: every date
    States states = States::Audited;
    std::optional<int> warehouse;
    // Exact matches on the goods texts the bill carries; empty: no condition.
    QString spCode, spName, spKg, spColor;
};

// SQL text of a leg's warehouse column ("H.CKid" or "L.CKID").
QString warehouseExpr(const StockLeg &leg);
// FROM clause of a leg: header H, joined to its lines L unless the leg reads the header.
QString fromClause(const Movement &m);

// One row per moved line: 仓库ID, 单据编号, 业务日期, 单据类型, 审核状态, 库存变动 (signed),
// 货品编码, 货品名称, 规格型号, 颜色.
QString detailSql(const Filter &f, db::Binds &binds);

// The legs line by line (CKID, SpCode, Leg, Qty), unsummed: for a sum that rounds each
// line's quantity as the postings do.
QString lineQuantitiesSql(const std::vector<Movement> &legs, const Filter &f, db::Binds &binds);

// A measure column of the in/out/balance summary.
struct SummaryColumn {
    QString title;
    enum Kind { LegQty, LegAmount, Total } kind = LegQty;
    int sign = 1;          // +1 in, -1 out, 0 neither (本期库存量, 现有库存量)
    bool shaded = false;   // tinted green (in) or yellow (out)
};
// The summary's measure columns in their order: the legs placed before 10, the totals,
// 本期库存量 and 现有库存量, then the others.
std::vector<SummaryColumn> summaryColumns(const std::vector<Movement> &legs);

// One row per warehouse and goods with audited movement in the period and a stock row:
// 商品编码, 商品名称, 规格型号, 单位, 颜色 as the bills carry them (a line of other texts
// makes a row of its own), 仓库ID, then summaryColumns(); 现有库存量 is the stock row's. Every
// filter goes into every branch, the texts compared with the bills'.
// With `splitCode`, the same rows in two parts, the goods codes before it first: that part
// groups only the few rows of its codes, so its rows come before the whole period is grouped.
QString summarySql(const Filter &f, db::Binds &binds, const QString &splitCode = {});
// A split for summarySql whose first part holds about `codes` goods codes of the stock rows
// under the filter's warehouse; empty where one part is as quick (one code, few stock rows).
QString firstScreenEnd(db::Connection &c, const Filter &f, int codes);

} // namespace StockMovement
