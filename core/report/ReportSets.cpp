#include "core/report/ReportSets.h"
#include "core/data/BillSchema.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"

namespace report {

namespace {

struct KindRow {
    TBillType kind;
    db::DataSet TdmDataSets::*set;
    const char *templates;          // entries separated by "|"
};

// The set and templates of every kind that prints; the kinds missing here have neither.
const KindRow kindRows[] = {
    {btBOM, &TdmDataSets::dsQryBOM, "BOM"},
    {btCKJH, &TdmDataSets::dsQryCKJH1, "采购进货"},
    {btCKTH, &TdmDataSets::dsQryCKTH1, "采购退货"},
    {btSXCH, &TdmDataSets::dsQrySXCH1, "销售出货|销售出货单二|销售出货单三"},
    {btSXTH, &TdmDataSets::dsQrySXTH1, "销售退货"},
    {btSPRK, &TdmDataSets::dsQrySPRK1, "商品入库"},
    {btSPCK, &TdmDataSets::dsQrySPCK1, "商品出库"},
    {btKCPD, &TdmDataSets::dsQryKCPD1, "库存盘点"},
    {btSRDJ, &TdmDataSets::dsQrySRDJ1, "收入单"},
    {btZCDJ, &TdmDataSets::dsQryZCDJ1, "支出单"},
    {btSXSK, &TdmDataSets::dsQrySK1, "收款单"},
    {btCKFK, &TdmDataSets::dsQryFK1, "付款单"},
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
    {btCKJHD, &TdmDataSets::dsQryCKJHD, "采购订单"},
    {btSXCHD, &TdmDataSets::dsQrySXCHD, "销售订单"},
    {btCKDHDetail, &TdmDataSets::dsQryCKDHDetail, "采购订货明细"},
    {btSXDHDetail, &TdmDataSets::dsQrySXDHDetail, "销售订货明细"},
    {btCKDB, &TdmDataSets::dsQryCKDB, "调拨单"},
    {btYfSum, &TdmDataSets::dsQryYfSum, "应付总帐"},
    {btysSum, &TdmDataSets::dsQryYsSum, "应收总帐"},
    {btSPZZ, &TdmDataSets::dsQrySpZZ, "商品组装单"},
    {btSPCX, &TdmDataSets::dsQrySPCX, "商品拆卸单"},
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
    {btLRCH, &TdmDataSets::dsQryLRCH, "领料出库单"},
    {btTLRK, &TdmDataSets::dsQryTLRK, "退料单"},
    {btLRCHDetail, &TdmDataSets::dsQryLRCHDetail, "领料出库明细"},
    {btTLRKDetail, &TdmDataSets::dsQryTLRKDetail, "退料入库明细"},
};

const KindRow *rowOf(TBillType kind)
{
    for (const KindRow &r : kindRows)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// A line column: its caption in templates and the expression it comes from (a: the lines
// table, b: the goods).
struct Col {
    const char *caption;
    const char *source;
};

#define GOODS_HEAD {"商品编码", "a.SpCode"}, {"商品名称", "a.SpName"}, {"规格型号", "a.SpKg"}
#define GOODS_TAGS {"条码", "b.SpSN"}, {"品牌", "b.SpPinPai"}

const std::vector<Col> tradeLines = {GOODS_HEAD, {"单位", "a.SpDW"}, {"单价", "a.SpPrice"},
    {"颜色", "a.SpColor"}, GOODS_TAGS, {"数量", "a.SpQty"}, {"折扣", "a.JK"}, {"折后价", "a.JKPrice"},
    {"金额", "a.SpMoney"}, {"备注", "a.SpNote"}, {"序号", "a.SH"}};
const std::vector<Col> salesLines = {GOODS_HEAD, {"单位", "a.SpDW"}, {"颜色", "a.SpColor"}, GOODS_TAGS,
    {"单价", "a.SpPrice"}, {"数量", "a.SpQty"}, {"折扣", "a.JK"}, {"折后价", "a.JKPrice"},
    {"金额", "a.SpMoney"}, {"备注", "a.SpNote"}, {"序号", "a.SH"}};
const std::vector<Col> buyOrderLines = {GOODS_HEAD, {"单位", "a.SpDW"}, GOODS_TAGS, {"颜色", "a.SpColor"},
    {"单价", "a.SpPrice"}, {"数量", "a.SpQty"}, {"金额", "a.SpMoney"}, {"折扣", "a.JK"},
    {"折后价", "a.JKPrice"}, {"备注", "a.SpNote"}, {"序号", "a.SH"}, {"到货数量", "a.SpDHQty"}};
const std::vector<Col> saleOrderLines = {GOODS_HEAD, {"单位", "a.SpDW"}, {"颜色", "a.SpColor"}, GOODS_TAGS,
    {"单价", "a.SpPrice"}, {"数量", "a.SpQty"}, {"折扣", "a.JK"}, {"折扣价", "a.JKPrice"},
    {"金额", "a.SpMoney"}, {"备注", "a.SpNote"}, {"到货数量", "a.SpDHQty"}, {"序号", "a.SH"}};
const std::vector<Col> stockLines = {GOODS_HEAD, {"单位", "a.SpDW"}, {"颜色", "a.SpColor"}, GOODS_TAGS,
    {"数量", "a.SpQty"}, {"单价", "a.SpPrice"}, {"金额", "a.SpMoney"}, {"备注", "a.SpNote"}, {"序号", "a.SH"}};
const std::vector<Col> countLines = {GOODS_HEAD, {"颜色", "a.SpColor"}, GOODS_TAGS, {"实际库存", "a.SpPDQty"},
    {"系统库存", "a.SpSysQty"}, {"单位", "a.SpDW"}, {"损溢数量", "a.SpQty"}, {"备注", "a.SpNote"},
    {"序号", "a.SH"}};
const std::vector<Col> bomLines = {{"配料编码", "a.SpCode"}, {"配料名称", "a.SpName"}, {"规格型号", "a.SpKg"},
    {"单位", "a.SpDW"}, {"颜色", "a.SpColor"}, GOODS_TAGS, {"所需数量", "a.SpQty"}, {"成本单价", "a.SpPrice"},
    {"成本金额", "a.SpMoney"}, {"备注", "a.SpNote"}, {"序号", "a.SH"}};
const std::vector<Col> assemblyLines = {GOODS_HEAD, {"单位", "a.SpDW"}, {"颜色", "a.SpColor"},
    {"数量", "a.SpQty"}, {"单价", "a.SpPrice"}, {"金额", "a.SpMoney"}, {"备注", "a.SpNote"},
    {"序号", "a.SH"}, {"所在仓ID", "a.CKID"}};
const std::vector<Col> disassemblyLines = {GOODS_HEAD, {"单位", "a.SpDW"}, {"颜色", "a.SpColor"},
    {"数量", "a.SpQty"}, {"单价", "a.SpPrice"}, {"金额", "a.SpMoney"}, {"备注", "a.SpNote"},
    {"序号", "a.SH"}, {"仓库ID", "a.CKID"}};
const std::vector<Col> incomeLines = {{"费用项目", "a.FeeName"}, {"收入金额", "a.FeeMoney"},
    {"备注", "a.FeeNote"}, {"序号", "a.SH"}};
const std::vector<Col> expenseLines = {{"费用项目", "a.FeeName"}, {"支出金额", "a.FeeMoney"},
    {"备注", "a.FeeNote"}, {"序号", "a.SH"}};
const std::vector<Col> receiptLines = {{"业务单据号", "a.BusBillCode"}, {"单据类型", "a.BillType"},
    {"单据金额", "a.BillMoney"}, {"已收金额", "a.GetedMoney"}, {"未收金额", "a.NotGetMoney"},
    {"本次收款", "a.ThisGet"}, {"备注", "a.GetNote"}, {"序号", "a.SH"}};
const std::vector<Col> paymentLines = {{"业务单据号", "a.BusBillCode"}, {"单据类型", "a.BillType"},
    {"单据金额", "a.BillMoney"}, {"已付金额", "a.GetedMoney"}, {"未付金额", "a.NotGetMoney"},
    {"本次付款", "a.ThisGet"}, {"备注", "a.GetNote"}, {"序号", "a.SH"}};

#undef GOODS_HEAD
#undef GOODS_TAGS

struct LinesRow {
    TBillType kind;
    const char *table;
    const std::vector<Col> *cols;
};

const LinesRow linesRows[] = {
    {btCKJH, "CKJH_2", &tradeLines},     {btCKTH, "CKTH_2", &tradeLines},
    {btSXCH, "SXCH_2", &salesLines},     {btSXTH, "SXTH_2", &salesLines},
    {btCKJHD, "CKJHD_2", &buyOrderLines}, {btSXCHD, "SXCHD_2", &saleOrderLines},
    {btSPRK, "SPRK_2", &stockLines},     {btSPCK, "SPCK_2", &stockLines},
    {btLRCH, "LRCH_2", &stockLines},     {btTLRK, "TLRK_2", &stockLines},
    {btCKDB, "CKDB_2", &stockLines},     {btKCPD, "KCPD_2", &countLines},
    {btBOM, "BOM_2", &bomLines},         {btSPZZ, "SPZZ_2", &assemblyLines},
    {btSPCX, "SPCX_2", &disassemblyLines}, {btSRDJ, "SRDJ_2", &incomeLines},
    {btZCDJ, "ZCDJ_2", &expenseLines},   {btSXSK, "SXSK_2", &receiptLines},
    {btCKFK, "JHFK_2", &paymentLines},
};

bool readsGoods(const std::vector<Col> &cols)
{
    for (const Col &c : cols)
        if (c.source[0] == 'b')
            return true;
    return false;
}

bool isTextColumn(const QString &name)
{
    static const QStringList texts = {QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
                                      QStringLiteral("SpDW"), QStringLiteral("SpColor"), QStringLiteral("SpNote"),
                                      QStringLiteral("FeeName"), QStringLiteral("FeeNote"),
                                      QStringLiteral("BusBillCode"), QStringLiteral("BillType"),
                                      QStringLiteral("GetNote")};
    return texts.contains(name, Qt::CaseInsensitive);
}

QString lookupName(const char *sql, const QVariant &id)
{
    if (!dm || id.isNull())
        return {};
    bool ok = false;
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

QStringList templateNames(TBillType kind)
{
    const KindRow *r = rowOf(kind);
    if (!r)
        return {};
    return QString::fromUtf8(r->templates).split(QLatin1Char('|'));
}

QString templatePath(const QString &name)
{
    return G.AppDir + QStringLiteral("Reports/") + name.trimmed() + TemplateExtension;
}

db::DataSet *kindDataSet(Tdm &dm, TBillType kind)
{
    const KindRow *r = rowOf(kind);
    return r && r->set ? &(dm.*(r->set)) : nullptr;
}

QString linesStatement(TBillType kind)
{
    for (const LinesRow &r : linesRows) {
        if (r.kind != kind)
            continue;
        QStringList cols;
        for (const Col &c : *r.cols)
            cols << QStringLiteral("%1 AS %2").arg(QString::fromLatin1(c.source), QString::fromUtf8(c.caption));
        QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                    + QString::fromLatin1(r.table) + QStringLiteral(" a");
        if (readsGoods(*r.cols))
            sql += QStringLiteral(" LEFT JOIN ZlSpInfo b ON a.SpCode = b.SpCode");
        return sql + QStringLiteral(" WHERE a.BillCode = :sCode ORDER BY a.SH");
    }
    return {};
}

void declareReportColumns(Schema::Catalog &c)
{
    for (const LinesRow &r : linesRows) {
        Schema::Builder b = BillSchema::declareBillLines(
            c, QString::fromLatin1(r.table).chopped(2));
        for (const Col &col : *r.cols) {
            if (col.source[0] != 'a')
                continue;
            const QString name = QString::fromLatin1(col.source + 2);
            if (name == QLatin1String("SH"))
                continue;
            if (name.compare(QLatin1String("CKID"), Qt::CaseInsensitive) == 0)
                BillSchema::addInteger(b, name);
            else if (isTextColumn(name))
                BillSchema::addText(b, name, name.endsWith(QLatin1String("Note")) ? 255 : 50);
            else
                BillSchema::addMoney(b, name);
        }
    }
    // The goods columns the lines show beside each line.
    Schema::Builder goods = c.table(Schema::Scope::AccountSet, QStringLiteral("ZlSpInfo"));
    for (const char *col : {"SpCode", "SpSN", "SpPinPai"})
        BillSchema::addText(goods, QString::fromLatin1(col), 50);
    // Warehouse names for GetCKName.
    Schema::Builder stores = c.table(Schema::Scope::AccountSet, QStringLiteral("ZlCKInfo"));
    BillSchema::addInteger(stores, QStringLiteral("ID"));
    BillSchema::addText(stores, QStringLiteral("CKName"), 50);
}

void fillInputs(report::Inputs &in, const QDateTime &begin, const QDateTime &end)
{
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
    in.functionNames = {QStringLiteral("smalltobig"), QStringLiteral("getckname"), QStringLiteral("getdepotname")};
    in.function = callFunction;
    in.today = Clock::today();
}

QVariant callFunction(const QString &name, const QVariantList &args)
{
    const QVariant arg = args.value(0);
    if (name == QLatin1String("smalltobig"))
        return SmallToBig(arg.toDouble());
    if (name == QLatin1String("getckname"))
        return lookupName("SELECT CKName AS n FROM ZlCKInfo WHERE ID = :id", arg);
    if (name == QLatin1String("getdepotname"))
        return lookupName("SELECT ClassName AS n FROM ZlEmployeeClass WHERE MainID = :id", arg);
    return {};
}

} // namespace report
