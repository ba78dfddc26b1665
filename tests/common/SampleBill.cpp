/*
 * Gives tests a small bill type to post against: tables, definition and sample documents.
 * install() first puts the tables into the shared schema catalog, then creates them in the given
 * database; def() describes the same tables to the bill code, and bill() fills rows under the same
 * column names. stock() reads back the row that an audit changes. The names in declare(), def()
 * and bill() have to stay in step, since they are plain strings that no compiler compares.
 */
#include "tests/common/SampleBill.h"

#include "core/data/BillSchema.h"
#include "core/data/Schema.h"
#include "core/report/ReportKinds.h"
#include "platform/db/Query.h"

#include <cmath>
#include <limits>

namespace SampleBill {

namespace {
// Each declaration is guarded by a catalog lookup, so calling install() for a second database in
// the same process adds nothing twice. The lookup of TSBILL also answers for its lines table, as
// both are declared in one block.
void declare()
{
    Schema::Catalog &cat = Schema::catalog();
    if (!cat.find(Schema::Scope::AccountSet, QStringLiteral("TSBILL"))) {
        Schema::Builder h = BillSchema::declareBillHeader(cat, QStringLiteral("TSBILL"), QStringLiteral("TSMan"));
        BillSchema::addText(h, QStringLiteral("TSNote"), 255);
        Schema::Builder l = BillSchema::declareBillLines(cat, QStringLiteral("TSBILL"));
        for (const char *t : {"SpCode", "SpName", "SpColor", "SpKg", "SpDw", "SpNote"})
            BillSchema::addText(l, QString::fromLatin1(t), 255);
        l.real(QStringLiteral("SpQty"));
        for (const char *m : {"SpPrice", "JKPrice", "SpMoney"})
            BillSchema::addMoney(l, QString::fromLatin1(m));
        l.real(QStringLiteral("JK"));
    }
    // Looked up apart from TSBILL because the stock table may already be in the catalog from
    // elsewhere; that declaration is then kept and this one is skipped.
    if (!cat.find(Schema::Scope::AccountSet, QStringLiteral("StockInfo"))) {
        Schema::Builder s = cat.table(Schema::Scope::AccountSet, QStringLiteral("StockInfo"));
        s.integer(QStringLiteral("StockID")).notNull().text(QStringLiteral("SpCode"), 50).notNull();
        s.text(QStringLiteral("SpName"), 255).text(QStringLiteral("SpKg"), 255).text(QStringLiteral("SpDW"), 50);
        s.text(QStringLiteral("SpColor"), 50).real(QStringLiteral("SpCount"), QStringLiteral("0"));
        s.money(QStringLiteral("SpMoney"), QStringLiteral("0"));
        // The pair of columns by which stock() finds its row.
        s.index(QStringLiteral("UX_StockInfo_Key"), {QStringLiteral("StockID"), QStringLiteral("SpCode")}, true);
    }
}

bool tableExists(db::Connection &c, const QString &name)
{
    // PostgreSQL folds unquoted names to lower case, so TSBILL can be listed as tsbill; an exact
    // comparison would miss it and install() would try to create it again.
    return c.tables().contains(name, Qt::CaseInsensitive);
}
} // namespace

void install(db::Connection &c)
{
    // Has to come before the loop: the result of find() is dereferenced there, so each of the
    // three names must be in the catalog by then. The catalog lasts for the process while each
    // database starts without the tables, hence the second check per connection.
    declare();
    for (const char *name : {"TSBILL", "TSBILL_2", "StockInfo"}) {
        const QString n = QString::fromLatin1(name);
        if (tableExists(c, n))
            continue;
        for (const QString &sql : Schema::createStatements(*Schema::catalog().find(Schema::Scope::AccountSet, n), c.engine()))
            c.exec(sql);
    }
}

BillDef def(db::DataSet *listSet)
{
    BillDef d;
    d.table = QStringLiteral("TSBILL");
    d.prefix = QStringLiteral("TS.");
    d.handlerColumn = QStringLiteral("TSMan");
    d.remarkColumn = QStringLiteral("TSNote");
    d.menuName = QStringLiteral("mmTSBILL");
    d.formName = QStringLiteral("frmTSBILLBill");
    d.caption = QStringLiteral("试验单管理");
    d.billName = QStringLiteral("试验单");
    d.lineKind = QStringLiteral("RK");
    d.reportKind = btSPRK;
    d.dataSet = listSet;
    d.listColumns = {
        {QStringLiteral("BillCode"), QStringLiteral("单据编号"), 130},
        {QStringLiteral("dDate"), QStringLiteral("业务日期"), 90},
        {QStringLiteral("TSMan"), QStringLiteral("经手人"), 70},
        {QStringLiteral("BillMoney"), QStringLiteral("单据金额"), 80},
        {QStringLiteral("TSNote"), QStringLiteral("摘要说明"), 120},
        {QStringLiteral("IsSH"), QStringLiteral("审核状态"), 60},
    };
    d.detailColumns = {
        {QStringLiteral("SH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SpCode"), QStringLiteral("货品编码"), 90},
        {QStringLiteral("SpName"), QStringLiteral("货品名称"), 120},
        {QStringLiteral("SpQty"), QStringLiteral("数量"), 60},
        {QStringLiteral("SpPrice"), QStringLiteral("单价"), 60},
        {QStringLiteral("SpMoney"), QStringLiteral("金额"), 70},
    };
    // Names the column by its caption, not its field, so it has to equal the caption of BillMoney
    // in listColumns.
    d.sumTitles = QStringLiteral("单据金额");
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("TSMan"), QStringLiteral("经手人")},
                      {QStringLiteral("TSNote"), QStringLiteral("摘要说明")}};
    d.lineColumns = tradeLineColumns();
    d.lineRows = 20;
    StockLeg leg;
    leg.sign = 1;
    leg.cost = StockLeg::QuantityOnly;
    d.stockLegs = {leg};
    return d;
}

// Numbers the lines from 1 in the order given and totals them into the header. Lines (A, 2, 3.5)
// and (B, 1, 10) get SH 1 and 2, SpMoney 7 and 10, and BillMoney 17. The fixed date is the day
// setBillFormSettings() puts the clock on.
BillData bill(int ckid, const std::vector<std::tuple<QString, double, double>> &lines)
{
    BillData b;
    b.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                {QStringLiteral("CKid"), ckid},
                {QStringLiteral("TSMan"), QStringLiteral("张三")}};
    int sh = 1;
    db::Money total;
    for (const auto &[code, qty, price] : lines) {
        // Turned into Money before it is added, so the header total is the sum of the very amounts
        // stored in the lines.
        const db::Money amount = db::Money::fromDouble(qty * price);
        total += amount;
        b.lines.push_back({{QStringLiteral("SH"), sh++},
                           {QStringLiteral("SpCode"), code},
                           {QStringLiteral("SpName"), QStringLiteral("货品") + code},
                           {QStringLiteral("SpQty"), qty},
                           {QStringLiteral("SpPrice"), db::Money::fromDouble(price).toVariant()},
                           {QStringLiteral("JKPrice"), db::Money::fromDouble(price).toVariant()},
                           {QStringLiteral("SpMoney"), amount.toVariant()}});
    }
    b.header.insert(QStringLiteral("BillMoney"), total.toVariant());
    return b;
}

double stock(db::Connection &c, int ckid, const QString &spCode)
{
    const QVariant v = c.scalar(QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = :s AND SpCode = :c"),
                                {{QStringLiteral(":s"), ckid}, {QStringLiteral(":c"), spCode}});
    // NaN equals no number, so a test expecting 0 can tell a missing row from an empty stock.
    return v.isValid() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

} // namespace SampleBill
