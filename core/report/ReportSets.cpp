/*
 * Finds what a printout of a given kind needs: template names, data set, lines statement, and the
 * variables, masks and functions a template can use. Each lookup by kind asks the bill types' own
 * descriptions first and turns to the fixed table of report kinds only when none matches. The
 * template functions read names from the database through the global data module, while
 * kindDataSet works on the module it is given.
 */
#include "core/report/ReportSets.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"

#include <optional>

namespace report {

namespace {

struct KindRow {
    TBillType kind;
    // A pointer to member, not to a set: the table can be built before a data module exists, and
    // kindDataSet applies it to one later. Null where the kind has no set in the module.
    db::DataSet TdmDataSets::*set;
    const char *templates;          // entries separated by "|"
};

// The set and templates of every report kind, and of the advance bills (printed from their
// pages' own sets); a bill type's kind prints as its description says.
const KindRow kindRows[] = {
    {btNotGet, &TdmDataSets::dsQryCountNotGet, "应收账款对单"},
    {btNotPay, &TdmDataSets::dsQryCountNotPay, "应付账款对单"},
    {btSXDetail, &TdmDataSets::dsQrySXCHDetail, "销售出货明细"},
    {btSTDetail, &TdmDataSets::dsQrySXTHDetail, "销售退货明细"},
    {btJHDetail, &TdmDataSets::dsQryCKJHDetail, "采购进货明细"},
    {btTHDetail, &TdmDataSets::dsQryCKTHDetail, "采购退货明细"},
    {btRKDetail, &TdmDataSets::dsQrySpRKDetail, "入库明细"},
    {btCKDetail, &TdmDataSets::dsQrySpCKDetail, "出库明细"},
    {btPDDetail, &TdmDataSets::dsQryKCPDDetail, "盘点明细"},
    {btSRDetail, &TdmDataSets::dsQrySRDJDetail, "收入明细"},
    {btZCDetail, &TdmDataSets::dsQryZCDJDetail, "支出明细"},
    {btDayReport, &TdmDataSets::dsQryDaySale, "日销售报表"},
    {btMonthReport, &TdmDataSets::dsQryMonthSale, "月度销售报表"},
    {btYearReport, &TdmDataSets::dsQryYearSale, "年终销售报表"},
    {btCustomReport, &TdmDataSets::dsQryCustomSale, "客户销售排行榜"},
    {btInOutReport, &TdmDataSets::dsQryInOutDetail, "商品出入库明细报表"},
    {btStockView, &TdmDataSets::dsQryViewStock, "库存报表"},
    {btFKDetail, &TdmDataSets::dsQryJHFKDetail, "付款单明细"},
    {btSKDetail, &TdmDataSets::dsQrySXSKDetail, "收款单明细"},
    {btCKDHDetail, &TdmDataSets::dsQryCKDHDetail, "采购订货明细"},
    {btSXDHDetail, &TdmDataSets::dsQrySXDHDetail, "销售订货明细"},
    {btYfSum, &TdmDataSets::dsQryYfSum, "应付总帐"},
    {btysSum, &TdmDataSets::dsQryYsSum, "应收总帐"},
    {btJHYF, nullptr, "预付款单"},
    {btSXYS, nullptr, "预收款单"},
    {btCKDBDetail, &TdmDataSets::dsQryDBDetail, "仓库调拨明细"},
    {btSPZZDetail, &TdmDataSets::dsQrySPZZDetail, "商品组装明细"},
    {btSPCXDetail, &TdmDataSets::dsQrySPCXDetail, "商品拆卸明细"},
    {btCKJHDCount, &TdmDataSets::dsQryCKDHCount, "采购订货统计"},
    {btCKJHCount, &TdmDataSets::dsQryCKJHCount, "采购入库统计"},
    {btCKTHCount, &TdmDataSets::dsQryCKTHCount, "采购退货统计"},
    {btSXCHDCount, &TdmDataSets::dsQrySXDHCount, "销售订货统计"},
    {btSXCHCount, &TdmDataSets::dsQrySXCHCount, "销售出库统计"},
    {btSXTHCount, &TdmDataSets::dsQrySXTHCount, "销售退货统计"},
    {btSPRKCount, &TdmDataSets::dsQrySPRKCount, "其它入库统计"},
    {btSPCKCount, &TdmDataSets::dsQrySPCKCount, "其它出库统计"},
    {btSXSKCount, &TdmDataSets::dsQrySXSKCount, "收款统计"},
    {btJHFKCount, &TdmDataSets::dsQryJHFKCount, "付款统计"},
    {btbarcodebysn, &TdmDataSets::cdsPrintBarCode, "条码"},
    {btLRCHDetail, &TdmDataSets::dsQryLRCHDetail, "领料出库明细"},
    {btTLRKDetail, &TdmDataSets::dsQryTLRKDetail, "退料入库明细"},
};

// Null for a kind without a row, such as a bill type's kind; callers must check.
const KindRow *rowOf(TBillType kind)
{
    for (const KindRow &r : kindRows)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

std::optional<BillPrint> billPrintOf(TBillType kind)
{
    // billPrints() returns a fresh list by value, so the match can be moved out without touching
    // the source's data. The first match wins.
    for (BillPrint &p : billPrints())
        if (p.kind == kind)
            return std::move(p);
    return std::nullopt;
}

// Runs one query per call and returns its column n, trimmed. The statement must therefore name its
// result n and take the key as :id.
QString lookupName(const char *sql, const QVariant &id)
{
    // No data module means no connection to ask, and a null id has no row to find; both print
    // blank.
    if (!dm || id.isNull())
        return {};
    bool ok = false;
    // The key must convert to a whole number: the text "12" is looked up as 12, while "12)x" gives
    // blank without a query.
    const int key = id.toInt(&ok);
    if (!ok)
        return {};
    // A lookup that fails prints blank, as an unknown id does.
    try {
        db::Query q(dm->ADOCon, QString::fromLatin1(sql));
        q.bind(QStringLiteral(":id"), key);
        q.exec();
        return q.next() ? q.value(QStringLiteral("n")).toString().trimmed() : QString();
    } catch (const db::DbError &) {
        return {};
    }
}

} // namespace

// Empty for a kind known to neither source. A bill description's list is returned as it stands,
// even when it is empty, without a look at the table.
QStringList templateNames(TBillType kind)
{
    if (const std::optional<BillPrint> p = billPrintOf(kind))
        return p->templates;
    const KindRow *r = rowOf(kind);
    if (!r)
        return {};
    // The table text is UTF-8. An entry "A|B" would give two names, and one without a bar gives a
    // list of one.
    return QString::fromUtf8(r->templates).split(QLatin1Char('|'));
}

QString templatePath(const QString &name)
{
    // Nothing is put between AppDir and "Reports/", so AppDir has to end with its own separator.
    return G.AppDir + QStringLiteral("Reports/") + name.trimmed() + TemplateExtension;
}

// The parameter hides the global dm inside this function. The result is not owned by the caller
// and can be null: for an unknown kind, for the advance bills, or for a bill description without a
// set.
db::DataSet *kindDataSet(Tdm &dm, TBillType kind)
{
    if (const std::optional<BillPrint> p = billPrintOf(kind))
        return p->set;
    const KindRow *r = rowOf(kind);
    return r && r->set ? &(dm.*(r->set)) : nullptr;
}

// Builds the SELECT for a bill's lines from its description; empty when the kind is no bill type's
// or has no lines table. The :sCode parameter is left for the caller to bind.
QString linesStatement(TBillType kind)
{
    const std::optional<BillPrint> p = billPrintOf(kind);
    if (!p || p->linesTable.isEmpty())
        return {};
    QStringList cols;
    bool goods = false;
    for (const PrintColumn &c : p->lines) {
        // The caption becomes the alias, so templates find the field under it. Column Q with
        // caption C gives "a.Q AS C", or "b.Q AS C" when it is a goods column.
        cols << QStringLiteral("%1.%2 AS %3").arg(c.goods ? QLatin1String("b") : QLatin1String("a"), c.column, c.caption);
        goods = goods || c.goods;
    }
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + p->linesTable
                + QStringLiteral(" a");
    // Joined only if some column reads from b. The left join keeps a line whose SpCode has no
    // goods item, with its goods columns null.
    if (goods)
        sql += QStringLiteral(" LEFT JOIN ZlSpInfo b ON a.SpCode = b.SpCode");
    return sql + QStringLiteral(" WHERE a.BillCode = :sCode ORDER BY a.SH");
}

// Checks the descriptions against the schema catalog and returns each column it lacks as
// "table.column". An empty result means every column of the bills with lines is declared.
QStringList undeclaredPrintColumns()
{
    QStringList out;
    for (const BillPrint &p : billPrints()) {
        if (p.linesTable.isEmpty())
            continue;
        for (const PrintColumn &col : p.lines) {
            // Must choose the table as linesStatement does: goods columns come from ZlSpInfo, the
            // others from the bill's lines table.
            const QString table = col.goods ? QStringLiteral("ZlSpInfo") : p.linesTable;
            const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, table);
            if (!t || Schema::declaredName(*t, col.column).isEmpty())
                out << table + QLatin1Char('.') + col.column;
        }
    }
    return out;
}

// Set in.detail before this call, since RecordCount is taken from it here; without a detail set it
// is 0. The company data and masks are likewise read from G at this moment, so later changes there
// need a new call.
void fillInputs(report::Inputs &in, const QDateTime &begin, const QDateTime &end)
{
    // Names are stored in lower case: "SumRow" is found under "sumrow".
    auto var = [&](const char *name, const QVariant &v) { in.variables.insert(QString::fromLatin1(name).toLower(), v); };
    var("SumRow", 10);
    var("RecordCount", in.detail ? in.detail->rowCount() : 0);
    var("bBeginDate", begin);
    var("bEndDate", end);
    var("CompanyName", G.CompanyName);
    var("CompanyPhone", G.CompanyPhone);
    var("CompanyFax", G.CompanyFax);
    var("CompanyMan", G.CompanyMan);
    var("CompanyEmail", G.CompanyEmail);
    var("CompanyAddress", G.CompanyAddr);
    in.masks.insert(QStringLiteral("moneyset"), G.MoneySet);
    in.masks.insert(QStringLiteral("priceset"), G.PriceSet);
    in.masks.insert(QStringLiteral("countset"), G.CountSet);
    // These names must match the comparisons in callFunction, which are case-sensitive and in
    // lower case. A new function needs an entry in both places.
    in.functionNames = {QStringLiteral("smalltobig"), QStringLiteral("getckname"), QStringLiteral("getdepotname")};
    in.function = callFunction;
    in.today = Clock::today();
}

QVariant callFunction(const QString &name, const QVariantList &args)
{
    // value(0) gives an invalid QVariant when there are no arguments, where at(0) would be out of
    // range. The name lookups then return blank, and smalltobig works on 0.
    const QVariant arg = args.value(0);
    if (name == QLatin1String("smalltobig"))
        return SmallToBig(arg.toDouble());
    if (name == QLatin1String("getckname"))
        return lookupName("SELECT CKName AS n FROM ZlCKInfo WHERE ID = :id", arg);
    if (name == QLatin1String("getdepotname"))
        return lookupName("SELECT ClassName AS n FROM ZlEmployeeClass WHERE MainID = :id", arg);
    // An unknown function name yields an invalid QVariant rather than an error.
    return {};
}

} // namespace report
