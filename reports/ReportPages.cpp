/*
 * Builds the definitions of the report pages as plain data: tables, columns, filters, texts and
 * buttons. Small helpers make columns and filters; page() fills the identity of a report, and
 * detail(), statistics() and profit() add what their kind needs. For pages based on bills, a bill
 * function supplies a BillDef, its table and handler column make a Source, and the Source gives
 * the from text and filter columns or the groupings. all() joins the groups in a fixed order and
 * byClass() searches that result. Nothing is cached, so each call builds the definitions anew.
 */
#include "reports/ReportPages.h"

#include "core/bill/TfrmBaseBillInput.h"
#include "core/report/ReportSources.h"
#include "finance/FeeBills.h"
#include "finance/SettlementBills.h"
#include "production/ProductionBills.h"
#include "purchasing/PurchaseBills.h"
#include "sales/SalesBills.h"
#include "warehouse/StockBills.h"

namespace ReportPages {

namespace {

using namespace report;
using DS = db::DataSet TdmDataSets::*;

// The literals are narrow strings with Chinese text and are decoded as UTF-8, so they have to be
// compiled in that encoding. The result owns its text, which lets callers pass pointers into
// short-lived buffers.
QString u(const char *s) { return QString::fromUtf8(s); }

// Titles do double duty: the sum lists name columns by title and not by field, so a changed title
// has to be changed there as well. A column with visible set to false still stays in the list, as
// BankID does.
ReportColumn col(const char *field, const char *title, Mask m = Mask::None, bool visible = true)
{
    return {u(field), u(title), m, visible};
}

// The column comes with its table alias, such as b.SpCode, so that alias has to exist in the query
// of the page. typing is true unless the caller passes false, as the class and warehouse filters
// of the detail pages do.
ReportFilter filter(FilterKind k, const char *check, const char *combo, const char *caption, const QString &column,
                    bool typing = true)
{
    return {k, u(check), u(combo), u(caption), column, typing};
}

using BillFn = BillDef (*)();
// Captures the function and not a BillDef, so the bill definition is made when a bill is opened
// and not while the report list is built.
std::function<void(const QString &, QWidget *)> viewing(BillFn bill)
{
    return [bill](const QString &code, QWidget *parent) { viewBill(bill(), code, parent); };
}

// The bill types of each family, as their subsystems describe them.
BillDef sxch() { return sxchBill(); }
// These wrappers give class members and free functions one signature, BillFn, so that their
// addresses can be passed to detail(), viewing() and the lambdas in counts().
BillDef sxth() { return sxthBill(); }
BillDef sxchd() { return sxchdBill(); }
BillDef ckjh() { return PurchaseBills::receipt(); }
BillDef ckth() { return PurchaseBills::returns(); }
BillDef ckjhd() { return PurchaseBills::order(); }
BillDef spzz() { return assemblyBill(); }
BillDef sprk() { return StockBills::stockIn(); }
BillDef spck() { return StockBills::stockOut(); }
BillDef kcpd() { return StockBills::stocktaking(); }
BillDef ckdb() { return StockBills::transfer(); }
BillDef spcx() { return disassemblyBill(); }
BillDef lrch() { return materialIssueBill(); }
BillDef tlrk() { return materialReturnBill(); }
BillDef sxsk() { return SettlementBills::receipts(); }
BillDef jhfk() { return SettlementBills::payments(); }
BillDef srdj() { return FeeBills::income(); }
BillDef zcdj() { return FeeBills::expense(); }

// An empty handler column falls back to ZZMan. Only assemblyDetail() goes through this; the other
// builders use handlerColumn as it stands.
QString handlerOf(const BillDef &b) { return b.handlerColumn.isEmpty() ? QStringLiteral("ZZMan") : b.handlerColumn; }

// Fills the part that the kinds of page have in common. What is not set here keeps the default of
// ReportDef, so builders change flags after this call. The strings are copied, so the pointers
// need to be valid only during the call.
ReportDef page(ReportDef::Kind kind, const char *cls, const char *menu, const char *caption, const char *layout, DS set)
{
    ReportDef d;
    d.kind = kind;
    d.className = u(cls);
    d.menuName = u(menu);
    d.caption = u(caption);
    d.layoutName = u(layout);
    d.dataSet = set;
    return d;
}

// Detail pages of trade and order bills: partner, handler, goods, [delivery state,] category,
// warehouse.
std::vector<ReportFilter> tradeFilters(const Source &s, const char *partner, const char *code, const char *name,
                                       bool order)
{
    // Bill columns are qualified through s.a(), line columns carry the alias b and the goods class
    // the alias c. The order of this list is the order of the filters in the definition.
    std::vector<ReportFilter> f = {
        filter(FilterKind::Partner, "btnUnit", "cbbUnit", partner, s.a(s.partner)),
        filter(FilterKind::Employee, "btnMan", "cbbMan", "经  手  人", s.a(s.handler)),
        filter(FilterKind::GoodsCode, "btnSpCode", "cbbSpCode", code, QStringLiteral("b.SpCode")),
        filter(FilterKind::GoodsName, "btnSpName", "cbbSpName", name, QStringLiteral("b.SpName")),
        filter(FilterKind::GoodsSpec, "btnSpKg", "cbbkg", "规格型号", QStringLiteral("b.SpKg"))};
    // Has to be pushed before the class and warehouse filters to keep the state in its place. An
    // order page ends up with eight filters, the other trade pages with seven.
    if (order)
        f.push_back(filter(FilterKind::DeliveryState, "btnDHState", "cbbDHState", "到货状态", s.a(QStringLiteral("DHState"))));
    f.push_back(filter(FilterKind::GoodsClass, "btnClass", "cbbClass", "所属类别", QStringLiteral("c.classid"), false));
    f.push_back(filter(FilterKind::Warehouse, "btnCK", "cbbCK", "所属仓库", s.a(s.warehouse), false));
    return f;
}

// Filled by position at the call sites: failure, noRow, then error. detail() passes them on in
// another order, with the flag between the two texts, so a new field has to be fitted in at both
// places. error is false unless given; sales issue, income and expense set it.
struct DetailTexts {
    const char *failure, *noRow;
    bool error = false;
};

// Several arguments have to agree. set and setName must name the same data set, since the pointer
// goes into the page while the string looks up the select list. src and bill must belong to the
// same bill type, since src supplies the tables and bill the form that is opened from a row.
ReportDef detail(const char *cls, const char *menu, const char *caption, const char *layout, DS set,
                 const char *setName, const Source &src, BillFn bill, std::vector<ReportColumn> cols, const char *sums,
                 std::vector<ReportFilter> filters, TBillType kind, const DetailTexts &t)
{
    ReportDef d = page(ReportDef::Detail, cls, menu, caption, layout, set);
    // The data module's select list over the family's tables.
    const QString design = TdmDataSets::DesignText(u(setName));
    // Keeps what stands before the first FROM, in upper or lower case: in SELECT a.x FROM t the
    // match is at index 10, which leaves SELECT a.x. The blanks belong to the match, so a line
    // break beside FROM is not found, and the select list must not hold a subquery. With no match
    // indexOf gives -1, and left(-1) returns the whole text.
    d.select = design.left(design.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive));
    // Only the from text changes between the two forms; the aliases used by the select list and
    // the filters have to exist in the one chosen.
    d.from = src.goodsJoin ? src.goodsFrom() : src.linesFrom();
    d.columns = std::move(cols);
    d.sumTitles = u(sums);
    d.filters = std::move(filters);
    d.view = viewing(bill);
    d.printKind = kind;
    d.texts = {u(t.failure), t.error, u(t.noRow)};
    return d;
}

// Three flags shape one list for four pages. sales picks customer or supplier wording, full adds
// discount, auditor and colour, and fp adds the invoice number. Sales issue and purchase receipt
// come to 26 columns, purchase return to 25 and sales return to 21.
std::vector<ReportColumn> tradeColumns(bool sales, const char *man, const char *qty, const char *price,
                                       const char *money, bool fp, bool full)
{
    std::vector<ReportColumn> c = {
        col("BillCode", "单据编号"), col("dDate", "业务日期"), col("UnitCode", sales ? "客户编码" : "供应商编码"),
        col("TheUnit", sales ? "客户名称" : "供应商名称"), col(man, "经手人"), col("DBillCode", "订货单号"),
        col("ISSH", "审核状态"), col("SpCode", "货品编码"), col("SpName", "货品名称"), col("SpKg", "规格及型号"),
        col("SpDw", "计量单位"), col("SpQty", qty, Mask::Count), col("SpPrice", price, Mask::Price),
        col("SpMoney", money, Mask::Money), col("SpNote", "备注")};
    // The two branches add the same four fields in different order. Sales issue and purchase
    // return take the second one; sales return has full set to false and gets none of them.
    if (full && !sales && fp)   // the purchase receipt names its auditor first
        for (const ReportColumn &x : {col("SHMan", "审核人"), col("JK", "折扣"), col("JKPrice", "折后价"), col("SpColor", "颜色")})
            c.push_back(x);
    else if (full)
        for (const ReportColumn &x : {col("JK", "折扣"), col("JKPrice", "折后价"), col("SHMan", "审核人"), col("SpColor", "颜色")})
            c.push_back(x);
    c.push_back(col("MoneyType", "结算方式"));
    // sales is tested first, so sales issue and sales return both read sxnote. Among purchases fp
    // tells the receipt, with jhnote, from the return, with thnote.
    c.push_back(col(sales ? "sxnote" : (fp ? "jhnote" : "thnote"), "摘要说明"));
    if (fp)
        c.push_back(col("FPCode", "发票号码"));
    for (const ReportColumn &x : {col("unitaddr", "联系地址"), col("unitman", "联系人"), col("unitphone", "联系电话"),
                                  col("myBillCode", "自定义单号")})
        c.push_back(x);
    return c;
}

// One list for both kinds of order; sales switches the field names SXMan and JHMan, Getway and
// FKWay, sxnote and jhnote. The titles 订货数量, 到货数量 and 金额 are repeated in the sum lists of
// details(), so they have to stay equal there.
std::vector<ReportColumn> orderColumns(bool sales)
{
    return {col("BillCode", "单据编号"), col("dDate", "业务日期"), col("ODate", "到货日期"),
            col("UnitCode", sales ? "客户编码" : "供应商编码"), col("TheUnit", sales ? "客户名称" : "供应商名称"),
            col("DHState", "到货状态"), col(sales ? "SXMan" : "JHMan", "经手人"), col("IsSH", "审核状态"),
            col("SHMan", "审核人"), col("SpCode", "货品编码"), col("SpColor", sales ? "颜色" : "货品颜色"),
            col("JK", "折扣"), col("JKPrice", "折后价"), col("SpName", "货品名称"), col("SpKg", "规格型号"),
            col("SpDw", "单位"), col("SpQty", "订货数量", Mask::Count), col("SpDHQty", "到货数量", Mask::Count),
            col("SpPrice", "单价"), col("SpMoney", "金额", Mask::Money), col("SpNote", "备注"),
            col(sales ? "Getway" : "FKWay", "结算方式"), col(sales ? "sxnote" : "jhnote", "摘要说明"),
            col("unitaddr", "联系地址"), col("unitman", "联系人"), col("unitphone", "联系电话"),
            col("myBillCode", "自定义单号")};
}

// The fields are Chinese names, which have to match exactly what the data set returns. The lists
// are written out separately because more than the order differs: the specification of a part is
// 规格型号 when assembling and 配件规格 when taking apart.
std::vector<ReportColumn> assemblyColumns(bool assembly)
{
    // Without a second argument the field name is also the title, so 成品单位 is both. With one, the
    // field 成品名称 can be shown as 产品名称.
    auto n = [](const char *f, const char *t = nullptr) { return col(f, t ? t : f); };
    if (assembly)
        return {n("单据编号"), n("经手人"), n("业务日期"), n("成品编码"), n("成品名称", "产品名称"),
                n("成品规格", "产品规格型号"), n("成品单位"), n("成品颜色"), n("成品数量", "所需数量"),
                n("成品单价", "成品价格"), n("成品金额"), n("成品备注"), n("审核状态"), n("审核人"), n("操作员"),
                n("配件编码"), n("配件名称"), n("规格型号", "配件规格型号"), n("配件单位"), n("配件颜色"),
                n("配件数量"), n("配件单价", "配件价格"), n("配件金额"), n("配件备注"), n("自定义单号")};
    return {n("单据编号"), n("业务日期"), n("经手人"), n("成品编码"), n("成品名称"), n("成品规格", "成品规格型号"),
            n("成品颜色"), n("成品单位"), n("成品数量"), n("成品单价", "成品价格"), n("成品金额"), n("审核状态"),
            n("审核人"), n("操作员"), n("成品备注"), n("配件编码"), n("配件名称"), n("配件颜色"),
            n("配件规格", "配件规格型号"), n("配件单位"), n("配件单价", "配件价格"), n("配件数量"), n("配件金额"),
            n("配件备注"), n("自定义单号")};
}

// Builds the two mirrored pages; each paired argument has to follow the same flag, or one page
// would mix the data set of one bill with the texts or form of the other.
ReportDef assemblyDetail(bool assembly)
{
    const BillDef b = assembly ? spzz() : spcx();
    // The handler goes through handlerOf(), so a bill definition without a handler column still
    // yields a usable filter column.
    const Source s = assemblySource(b.table, handlerOf(b));
    ReportDef d = detail(assembly ? "TfrmSpZZDetail" : "TfrmSPCXDetail", assembly ? "mmZZDetail" : "mmCXDetail",
                         assembly ? "商品组装明细报表" : "商品拆卸明细报表", assembly ? "frmSpZZDetail" : "frmSPCXDetail",
                         assembly ? &TdmDataSets::dsQrySPZZDetail : &TdmDataSets::dsQrySPCXDetail,
                         assembly ? "dsQrySPZZDetail" : "dsQrySPCXDetail", s, assembly ? spzz : spcx,
                         assemblyColumns(assembly), "",
                         {filter(FilterKind::Employee, "btnMan", "cbbMan", "经手人", s.a(s.handler)),
                          filter(FilterKind::GoodsCode, "btnSpCode", "cbbSpCode", "货品编码", QStringLiteral("b.SpCode")),
                          filter(FilterKind::GoodsName, "btnSpName", "cbbSpName", "货品名称", QStringLiteral("b.SpName")),
                          filter(FilterKind::GoodsSpec, "btnSpKg", "cbbkg", "货品规格", QStringLiteral("b.SpKg"))},
                         assembly ? btSPZZDetail : btSPCXDetail,
                         assembly ? DetailTexts{"生成货品组装明细报表出错,请重试：", "当前没有货品组装明细报表。"}
                                  : DetailTexts{"生成商品拆卸明细报表出错,请重试：", "当前没有商品拆卸明细报表。"});
    // These pages have no BillCode column; the bill code stands under 单据编号, so viewField has to
    // name that one. The other detail pages leave viewField at its default.
    d.viewField = QStringLiteral("单据编号");
    // The sum list passed above is empty, so there is nothing for a footer to total.
    d.footer = false;
    d.autofit = true;
    return d;
}

// Builds six trade and order pages, then the two assembly pages. Each Source is made once and used
// twice, for the tables and for the filters of its page, so both refer to the same bill.
std::vector<ReportDef> details()
{
    const Source sx = tradeSource(sxch().table, sxch().handlerColumn);
    const Source st = tradeSource(sxth().table, sxth().handlerColumn);
    const Source jh = tradeSource(ckjh().table, ckjh().handlerColumn);
    const Source th = tradeSource(ckth().table, ckth().handlerColumn);
    // Orders take orderSource where issues, receipts and returns take tradeSource.
    const Source jd = orderSource(ckjhd().table, ckjhd().handlerColumn);
    const Source sd = orderSource(sxchd().table, sxchd().handlerColumn);
    std::vector<ReportDef> out;
    // The sum list repeats the titles handed to tradeColumns() in the same call, here 销售数量, 单价 and
    // 销售金额. The other trade pages pair their texts in the same way.
    out.push_back(detail("TfrmSXCHDetail", "mmSXCHDetail", "销售出库明细报表", "frmSXCHDetail", &TdmDataSets::dsQrySXCHDetail,
                         "dsQrySXCHDetail", sx, sxch, tradeColumns(true, "SXMan", "销售数量", "单价", "销售金额", true, true),
                         "销售数量,单价,销售金额", tradeFilters(sx, "客户名称", "货品编码", "货品名称", false), btSXDetail,
                         {"生成销售出货明细报表出错：", "当前没有销售出货明细报表。", true}));
    out.push_back(detail("TfrmSXTHDetail", "mmSXTHDetail", "销售退货明细报表", "frmSXTHDetail", &TdmDataSets::dsQrySXTHDetail,
                         "dsQrySXTHDetail", st, sxth, tradeColumns(true, "SXMan", "退货数量", "单价", "退货金额", false, false),
                         "退货数量,单价,退货金额", tradeFilters(st, "客户名称", "货品编码", "货品名称", false), btSTDetail,
                         {"生成销售退货明细报表出错,请重试：", "当前没有销售退货明细报表。"}));
    out.push_back(detail("TfrmCKJHDetail", "mmCKJHDetail", "采购入库明细统计", "frmCKJHDetail", &TdmDataSets::dsQryCKJHDetail,
                         "dsQryCKJHDetail", jh, ckjh, tradeColumns(false, "JHMan", "采购数量", "采购价格", "采购金额", true, true),
                         "采购数量,采购金额,采购价格", tradeFilters(jh, "供  应  商", "货品编码", "货品名称", false), btJHDetail,
                         {"生成采购入库明细报表出错,请重试：", "当前没有采购入库明细报表。"}));
    out.push_back(detail("TfrmCKTHDetail", "mmCKTHDetail", "采购退货明细报表", "frmCKTHDetail", &TdmDataSets::dsQryCKTHDetail,
                         "dsQryCKTHDetail", th, ckth, tradeColumns(false, "THMan", "退货数量", "退货价格", "退货金额", false, true),
                         "退货数量,退货价格,退货金额", tradeFilters(th, "供  应  商", "货品编码", "货品名称", false), btTHDetail,
                         {"生成采购退货明细报表出错,请重试：", "当前没有采购退货明细报表。"}));
    // The two order pages are the ones that pass true to tradeFilters(), which gives them the 到货状态
    // filter for the DHState column.
    out.push_back(detail("TfrmCKDHDetail", "mmCKDHDetail", "采购订货单明细报表", "frmCKDHDetail", &TdmDataSets::dsQryCKDHDetail,
                         "dsQryCKDHDetail", jd, ckjhd, orderColumns(false), "订货数量,到货数量,金额",
                         tradeFilters(jd, "供  应  商", "商品编码", "商品名称", true), btCKDHDetail,
                         {"生成采购订货单明细报表出错,请重试：", "当前没有采购订货单明细报表。"}));
    out.push_back(detail("TfrmSXDHDetail", "mmSXDHDetail", "销售订货单明细报表", "frmSXDHDetail", &TdmDataSets::dsQrySXDHDetail,
                         "dsQrySXDHDetail", sd, sxchd, orderColumns(true), "订货数量,到货数量,金额",
                         tradeFilters(sd, "客户名称", "货品编码", "货品名称", true), btSXDHDetail,
                         {"生成销售订货单明细报表出错,请重试：", "当前没有销售订货单明细报表。"}));
    out.push_back(assemblyDetail(true));
    out.push_back(assemblyDetail(false));
    return out;
}

// Stock bills: handler, goods code, name, specification, [category, warehouse].
std::vector<ReportFilter> stockFilters(const Source &s, const char *code, const char *name, const char *kg,
                                       const char *cls, const char *ck)
{
    std::vector<ReportFilter> f = {
        filter(FilterKind::Employee, "btnMan", "cbbMan", "经手人", s.a(s.handler)),
        filter(FilterKind::GoodsCode, "btnSpCode", "cbbSpCode", code, QStringLiteral("b.SpCode")),
        filter(FilterKind::GoodsName, "btnSpName", "cbbSpName", name, QStringLiteral("b.SpName")),
        filter(FilterKind::GoodsSpec, "btnSpKg", "cbbkg", kg, QStringLiteral("b.SpKg"))};
    // cls decides for both filters: when it is null, class and warehouse are left out, ck is not
    // read, and four filters remain instead of six. The transfer page passes null for both
    // captions; its rows show two warehouses, 调入仓 and 调出仓.
    if (cls) {
        f.push_back(filter(FilterKind::GoodsClass, "btnClass", "cbbClass", cls, QStringLiteral("c.classid"), false));
        f.push_back(filter(FilterKind::Warehouse, "btnCK", "cbbCK", ck, s.a(s.warehouse), false));
    }
    return f;
}

std::vector<ReportDef> stockDetails()
{
    const BillDef in = sprk(), out = spck(), count = kcpd(), move = ckdb();
    const Source rk = stockSource(in.table, in.handlerColumn), ck = stockSource(out.table, out.handlerColumn);
    const Source pd = stockSource(count.table, count.handlerColumn), db = stockSource(move.table, move.handlerColumn, false);
    // Stock-in and stock-out share the first ten columns and the closing myBillCode. The middle
    // part differs in more than field names: stock-out also has auditor and colour, so it comes to
    // 19 columns against 17. The parameter out hides the BillDef of the same name outside.
    auto lines = [](const char *man, bool out) {
        std::vector<ReportColumn> c = {col("BillCode", "单据编号"), col("dDate", "业务日期"), col(man, "经手人"),
                                       col("ISSH", "审核状态"), col("SpCode", "货品编码"), col("SpName", "货品名称"),
                                       col("SpKg", "规格及型号"), col("SpDw", "计量单位"), col("SpQty", "数量", Mask::Count),
                                       col("SpNote", "备注")};
        if (out)
            c.insert(c.end(), {col("SHMan", "审核人"), col("SpColor", "颜色"), col("BillMoney", "单据金额"),
                               col("InOutType", "出库类型"), col("SpPrice", "单价"), col("SpMoney", "金额", Mask::Money),
                               col("ckremark", "出库说明"), col("cknote", "摘要说明")});
        else
            c.insert(c.end(), {col("BillMoney", "单据金额"), col("InOutType", "入库类型"), col("SpMoney", "金额", Mask::Money),
                               col("SpPrice", "单价"), col("rkremark", "入库说明"), col("rknote", "摘要说明")});
        c.push_back(col("myBillCode", "自定义单号"));
        return c;
    };
    // The sum lists follow the titles of each page. Stocktaking totals 损溢数量 alone and leaves
    // actual and system stock out; the transfer page totals quantity, money and price.
    return {
        detail("TfrmSpRKDetail", "mmSPRKDetail", "其它入库明细报表", "frmSpRKDetail", &TdmDataSets::dsQrySpRKDetail,
               "dsQrySpRKDetail", rk, sprk, lines("RKMan", false), "数量,金额",
               stockFilters(rk, "货品编码", "货品名称", "货品规格", "货品类别", "仓库"), btRKDetail,
               {"生成其它入库明细报表出错,请重试：", "当前没有其它入库明细报表。"}),
        detail("TfrmSPCKDetail", "mmSPCKDetail", "其它出库明细报表", "frmSPCKDetail", &TdmDataSets::dsQrySpCKDetail,
               "dsQrySpCKDetail", ck, spck, lines("CKMan", true), "数量,金额",
               stockFilters(ck, "货品编码", "货品名称", "规格型号", "所属类别", "所属仓库"), btCKDetail,
               {"生成其它出库明细报表出错,请重试：", "当前没有其它出库明细报表。"}),
        detail("TfrmKCPDDetail", "mmKCPDDetail", "库存盘点明细报表", "frmKCPDDetail", &TdmDataSets::dsQryKCPDDetail,
               "dsQryKCPDDetail", pd, kcpd,
               {col("BillCode", "单据编号"), col("dDate", "业务日期"), col("PDMan", "经手人"), col("ISSH", "审核状态"),
                col("SpCode", "货品编码"), col("SpName", "货品名称"), col("SpKg", "规格及型号"), col("SpDw", "计量单位"),
                col("SpQty", "损溢数量", Mask::Count), col("SpNote", "描述"), col("SHMan", "审核人"), col("SpColor", "颜色"),
                col("sppdqty", "实际库存"), col("SpSysQty", "系统库存"), col("myBillCode", "自定义单号")},
               "损溢数量", stockFilters(pd, "货品编码", "货品名称", "货品规格", "商品类别", "仓库"), btPDDetail,
               {"生成库存盘点明细报表出错,请重试：", "当前没有库存盘点单据。"}),
        detail("TfrmCKDBDetail", "mmCKDBDetail", "仓库调拨明细报表", "frmCKDBDetail", &TdmDataSets::dsQryDBDetail,
               "dsQryDBDetail", db, ckdb,
               {col("BillCode", "单据编号"), col("dDate", "业务日期"), col("DBMan", "经手人"), col("ISSH", "审核状态"),
                col("SHMan", "审核人"), col("InCkName", "调入仓"), col("OutCKName", "调出仓"), col("SpColor", "颜色"),
                col("SpCode", "货品编码"), col("SpName", "货品名称"), col("SpKg", "规格型号"), col("SpDw", "单位"),
                col("SpQty", "调拨数量", Mask::Count), col("SpPrice", "单价", Mask::Price), col("SpMoney", "金额", Mask::Money),
                col("SpNote", "备注"), col("myBillCode", "自定义单号")},
               "调拨数量,金额,单价", stockFilters(db, "商品编码", "商品名称", "商品规格", nullptr, nullptr), btCKDBDetail,
               {"生成调拨明细报表出错,请重试：", "当前没有调拨单据明细报表。"})};
}

// Receipts and payments: partner and handler; the receipt's own code opens its form.
ReportDef settlementDetail(bool sales)
{
    const BillDef b = sales ? sxsk() : jhfk();
    const Source s = settlementSource(b.table, b.handlerColumn);
    const char *unit = sales ? "客户" : "供应商";
    // One word yields both headings: 客户 becomes 客户编码 and 客户名称. The byte arrays need names because
    // constData() points into them, and they have to live until col() has copied the text.
    const QByteArray code = QByteArray(unit) + "编码", name = QByteArray(unit) + "名称";
    // Used both as the column title and as the sum list, which keeps the two equal.
    const char *amount = sales ? "收款金额" : "付款金额";
    // The bank account's BankID travels as a hidden column with an empty title, while card number
    // and bank name are shown. Settlement pages filter by partner and handler and have no goods
    // filters, since their lines refer to business bills through BusBillCode.
    return detail(sales ? "TfrmSXSKDetail" : "TfrmJHFKDetail", sales ? "mmSKDetail" : "mmFKDetail",
                  sales ? "销售收款单明细" : "采购付款单据明细", sales ? "frmSXSKDetail" : "frmJHFKDetail",
                  sales ? &TdmDataSets::dsQrySXSKDetail : &TdmDataSets::dsQryJHFKDetail,
                  sales ? "dsQrySXSKDetail" : "dsQryJHFKDetail", s, sales ? sxsk : jhfk,
                  {col("BillCode", "单据编号"), col("dDate", "业务日期"), col("UnitCode", code.constData()),
                   col("TheUnit", name.constData()), col(sales ? "SKMan" : "FKMan", "经手人"), col("IsSH", "审核状态"),
                   col("BusBillCode", "业务单据号"), col("BillType", "单据类型"), col("ThisGet", amount, Mask::Money),
                   col("GetNote", "备注"), col("BankCode", "卡号"), col("BankID", "", Mask::None, false),
                   col("BankName", "银行名称"), col("SHMan", "审核人"), col(sales ? "sknote" : "fknote", "摘要说明"),
                   col("mybillcode", "自定义单号")},
                  amount,
                  {filter(FilterKind::Partner, "btnUnit", "cbbUnit", "往来单位", s.a(s.partner)),
                   filter(FilterKind::Employee, "btnMan", "cbbMan", "经手人", s.a(s.handler))},
                  sales ? btSKDetail : btFKDetail,
                  sales ? DetailTexts{"生成销售收款明细报表出错,请重试：", "当前没有销售收款明细报表。"}
                        : DetailTexts{"生成采购付款明细报表出错,请重试：", "当前没有采购付款明细报表。"});
}

// Daily income and expense: handler and fee item, bills of every state.
ReportDef feeDetail(bool income)
{
    const BillDef b = income ? srdj() : zcdj();
    const Source s = feeSource(b.table, b.handlerColumn);
    // Title of the money column and sum list in one, as in settlementDetail().
    const char *amount = income ? "收入金额" : "支出金额";
    std::vector<ReportColumn> cols = {col("BillCode", "单据编号"), col("dDate", "业务日期"),
                                      col(income ? "SRMan" : "ZCMan", "经手人"), col("FeeName", "费用项目名称"),
                                      col("FeeMoney", amount, Mask::Money), col("FeeNote", "描述")};
    // Only expense bills show the bank account and the auditor. The insert has to come before the
    // closing columns below, because the order of the inserts is the order on the page: expense
    // has 13 columns, income 9.
    if (!income)
        cols.insert(cols.end(), {col("BankCode", "卡号"), col("BankID", "", Mask::None, false), col("BankName", "银行名称"),
                                 col("SHMan", "审核人")});
    cols.insert(cols.end(), {col(income ? "srnote" : "zcnote", "摘要说明"),
                             col(income ? "srremark" : "zcremark", income ? "收入说明" : "支出说明"),
                             col("myBillCode", "自定义单号")});
    ReportDef d = detail(income ? "TfrmSRDJDetail" : "TfrmZCDJDetail", income ? "mmSRDJDetail" : "mmZCDJDetail",
                         income ? "收入单据明细报表" : "支出单据明细报表", income ? "frmSRDJDetail" : "frmZCDJDetail",
                         income ? &TdmDataSets::dsQrySRDJDetail : &TdmDataSets::dsQryZCDJDetail,
                         income ? "dsQrySRDJDetail" : "dsQryZCDJDetail", s, income ? srdj : zcdj, std::move(cols), amount,
                         {filter(FilterKind::Employee, "btnMan", "cbbMan", "经手人", s.a(s.handler)),
                          filter(FilterKind::FeeItem, "btnFee", "cbbFee", "费用项目", QStringLiteral("b.FeeName"))},
                         income ? btSRDetail : btZCDetail,
                         income ? DetailTexts{"生成收入单据明细报表出错：", "当前没有收入单据明细报表。", true}
                                : DetailTexts{"生成支出单据明细报表出错：", "当前支出单据明细报表。", true});
    // detail() leaves the state at its default, so this has to follow that call.
    d.state = ReportDef::NoState;
    return d;
}

// Material issue and return: handler, taker or returner, department, goods.
ReportDef materialDetail(bool issue)
{
    const BillDef b = issue ? lrch() : tlrk();
    // The third argument names the person who takes or returns the goods, LRMan or TLMan, as
    // distinct from the handler of the bill. The same field is shown as a column below.
    const Source s = materialSource(b.table, b.handlerColumn, u(issue ? "LRMan" : "TLMan"));
    // ckid, DepotID and classID have their field names as titles and are visible like the others.
    std::vector<ReportColumn> cols = {
        col("myBillCode", "自定义单号"), col(issue ? "CKNote" : "RKNote", issue ? "摘要说明" : "搞要说明"),
        col("BillCode", "单据编号"), col("dDate", "业务日期"), col("Man", "经手人"),
        col(issue ? "LRMan" : "TLMan", issue ? "领料人" : "退料人"), col("ckid", "ckid"),
        col("DepotID", "DepotID"), col("classID", "classID"), col("ISSH", "审核状态"), col("SHMan", "审核人"), col("OperMan", "操作员"),
        col("SpCode", "货品编码"), col("SpName", "货品名称"), col("SpKg", "规格型号"), col("SpColor", "颜色"),
        col("SpDW", "单位"), col("SpQty", issue ? "领料数量" : "退料数量", Mask::Count), col("SpPrice", "单价", Mask::Price)};
    // Money and note change places between the two pages, and the note has its own heading on the
    // issue page.
    if (issue)
        cols.insert(cols.end(), {col("SpMoney", "金额", Mask::Money), col("SpNote", "商品备注")});
    else
        cols.insert(cols.end(), {col("SpNote", "备注"), col("SpMoney", "金额", Mask::Money)});
    // Two filters are of the kind Employee: the first looks at the handler, the second at the
    // taker or returner. Their control names keep them apart, btnMan and btnLRMan, and the return
    // page uses the LR names too.
    return detail(issue ? "TfrmLRCHDetail" : "TfrmTLRKDetail", issue ? "mmLRCHDetail" : "mmTLRKDetail",
                  issue ? "领料出库明细表" : "退料入库明细报表", issue ? "frmLRCHDetail" : "frmTLRKDetail",
                  issue ? &TdmDataSets::dsQryLRCHDetail : &TdmDataSets::dsQryTLRKDetail,
                  issue ? "dsQryLRCHDetail" : "dsQryTLRKDetail", s, issue ? lrch : tlrk, std::move(cols),
                  issue ? "领料数量,金额,单价" : "退料数量,金额,单价",
                  {filter(FilterKind::Employee, "btnMan", "cbbMan", "经手人", s.a(s.handler)),
                   filter(FilterKind::Employee, "btnLRMan", "cbbLRMan", issue ? "领料人" : "退料人", s.a(s.person)),
                   filter(FilterKind::Department, "btnLRDepot", "cbbLRDepot", issue ? "领料部门" : "退料部门",
                          s.a(s.department), false),
                   filter(FilterKind::GoodsCode, "btnSpCode", "cbbSpCode", "货品编码", QStringLiteral("b.SpCode")),
                   filter(FilterKind::GoodsName, "btnSpName", "cbbSpName", "货品名称", QStringLiteral("b.SpName")),
                   filter(FilterKind::GoodsSpec, "btnSpKg", "cbbkg", "货品规格", QStringLiteral("b.SpKg"))},
                  issue ? btLRCHDetail : btTLRKDetail,
                  issue ? DetailTexts{"生成领料明细报表出错,请重试：", "当前没有领料单据明细报表。"}
                        : DetailTexts{"生成退料明细报表出错,请重试：", "当前没有退料单据明细报表。"});
}

// Takes no arguments, so that its address can stand beside stockDetails in the loop of all().
std::vector<ReportDef> moneyAndMaterialDetails()
{
    return {settlementDetail(true), settlementDetail(false), materialDetail(true), materialDetail(false),
            feeDetail(true), feeDetail(false)};
}

// Statistics pages are described by groupings, so columns and filters stay unset. View and print
// are switched off for them here, and a page that differs has to change this afterwards.
ReportDef statistics(const char *cls, const char *menu, const char *caption, DS set, std::vector<Grouping> groupings,
                     const char *failure)
{
    // The layout name is the class name without its first letter: TfrmCKDHCount gives
    // frmCKDHCount. The temporary byte array lives to the end of this statement, and page() has
    // copied the text by then.
    ReportDef d = page(ReportDef::Statistics, cls, menu, caption, QString::fromUtf8(cls).mid(1).toUtf8().constData(), set);
    d.groupings = std::move(groupings);
    d.autofit = true;
    d.viewButton = d.printButton = false;
    d.texts.failure = u(failure);
    return d;
}

// Builds twelve statistics pages. The lambdas lead from a bill function to its BillDef, then to a
// Source and then to the groupings, one lambda for trade and order bills, one for material bills
// and one for settlements; the other stock pages call lineTotals() directly.
std::vector<ReportDef> counts()
{
    // order has to fit the bill, since it chooses between orderSource and tradeSource. ckjhd and
    // sxchd pass true, and they are also the two with titles for delivered and open quantities.
    const auto totals = [](BillFn bill, bool order, const TotalTitles &t) {
        const BillDef b = bill();
        return headerTotals(order ? orderSource(b.table, b.handlerColumn) : tradeSource(b.table, b.handlerColumn), t);
    };
    // Starting titles for the supplier side and the customer side. titles() and settled() take
    // them by value, so their changes land in a copy and both can be used again for the next page.
    TotalTitles buyer, seller;
    buyer.partnerItem = u("按供应商统计"), buyer.partnerCode = u("供应商编码"), buyer.partnerName = u("供应商名称");
    seller.partnerItem = u("按销售客户统计"), seller.partnerCode = u("客户编码"), seller.partnerName = u("客户名称");
    // With buyer, 采购总数量 and 采购总金额 the result keeps the supplier headings, sets these two and
    // leaves delivered and open empty. Orders pass all four texts.
    auto titles = [](TotalTitles t, const char *qty, const char *money, const char *done = "", const char *open = "") {
        t.qty = u(qty);
        t.money = u(money);
        t.delivered = u(done);
        t.open = u(open);
        return t;
    };
    const auto material = [](BillFn bill, const char *person, const char *qty, const char *money) {
        const BillDef b = bill();
        return materialTotals(materialSource(b.table, b.handlerColumn, u(person)), u(qty), u(money));
    };
    // Sets the money title alone; quantity, delivered and open stay as they are in the starting
    // titles, because no quantity is passed for settlements.
    const auto settled = [](BillFn bill, TotalTitles t, const char *money) {
        const BillDef b = bill();
        t.money = u(money);
        return settlementTotals(settlementSource(b.table, b.handlerColumn), t);
    };
    // Menu names cannot be derived from class names, as TfrmSXSKCount with mmSKDJCount shows, so
    // both are written out.
    return {
        statistics("TfrmCKDHCount", "mmCKDHCount", "采购订单统计报表", &TdmDataSets::dsQryCKDHCount,
                   totals(ckjhd, true, titles(buyer, "订货总数量", "订货总金额", "已到货总量", "未到货总量")),
                   "生成采购订单统计报表出错,请重试："),
        statistics("TfrmCKJHCount", "mmCKJHCount", "采购入库单统计报表", &TdmDataSets::dsQryCKJHCount,
                   totals(ckjh, false, titles(buyer, "采购总数量", "采购总金额")), "生成采购统计报表出错,请重试："),
        statistics("TfrmCKTHCount", "mmCKTHCount", "采购退货单统计报表", &TdmDataSets::dsQryCKTHCount,
                   totals(ckth, false, titles(buyer, "退货总数量", "退货总金额")), "生成采购退货统计报表出错,请重试："),
        statistics("TfrmSXDHCount", "mmSXDHCount", "销售订单统计报表", &TdmDataSets::dsQrySXDHCount,
                   totals(sxchd, true, titles(seller, "订货总数量", "订货总金额", "已发货总量", "未发货总量")),
                   "生成销售订单统计报表出错,请重试："),
        statistics("TfrmSXCHCount", "mmSXCHCount", "销售出库单统计报表", &TdmDataSets::dsQrySXCHCount,
                   totals(sxch, false, titles(seller, "销售总数量", "销售总金额")), "生成销售统计报表出错,请重试："),
        statistics("TfrmSXTHCount", "mmSXTHCount", "销售退货单统计报表", &TdmDataSets::dsQrySXTHCount,
                   totals(sxth, false, titles(seller, "退货总数量", "退货总金额")), "生成销售退货统计报表出错,请重试："),
        [&] {
            // This page's form keeps its view button (which does nothing) and hides refresh.
            ReportDef d = statistics("TfrmSPRKCount", "mmSPRKCount", "其它入库单统计报表", &TdmDataSets::dsQrySPRKCount,
                                     lineTotals(stockSource(sprk().table, sprk().handlerColumn), u("入库总数量"),
                                                u("入库总金额")),
                                     "生成入库统计报表出错,请重试：");
            // statistics() has just switched this off, so it must be set after that call. The
            // lambda is run on the spot because an element of the braced list has to be an
            // expression.
            d.viewButton = true;
            d.refreshButton = false;
            return d;
        }(),
        statistics("TfrmSPCKCount", "mmSPCKCount", "其它出库单统计报表", &TdmDataSets::dsQrySPCKCount,
                   lineTotals(stockSource(spck().table, spck().handlerColumn), u("出库总数量"), u("出库总金额")),
                   "生成出库统计报表出错,请重试："),
        statistics("TfrmSXSKCount", "mmSKDJCount", "销售收款单统计报表", &TdmDataSets::dsQrySXSKCount,
                   settled(sxsk, seller, "收款总额"), "生成收款统计报表出错,请重试："),
        statistics("TfrmJHFKCount", "mmFKDJCount", "采购付款单统计报表", &TdmDataSets::dsQryJHFKCount,
                   settled(jhfk, buyer, "付款总额"), "生成付款统计报表出错,请重试："),
        statistics("TfrmLRCHCount", "mmLRCHCount", "领料出库统计表", &TdmDataSets::dsQryLRCHCount,
                   material(lrch, "LRMan", "领料总数量", "领料总金额"), "生成领料统计报表出错,请重试："),
        statistics("TfrmTLRKCount", "mmTLRKCount", "退料入库统计表", &TdmDataSets::dsQryTLRKCount,
                   material(tlrk, "TLMan", "退料总数量", "退料总金额"), "生成退料统计报表出错,请重试："),
    };
}

// Shared by the goods, customer and employee profit pages. Each brings one filter of its own and
// gets the warehouse filter as the second; all these filter columns use the alias e.
ReportDef profit(const char *cls, const char *menu, const char *caption, const char *layout, DS set,
                 std::vector<ReportColumn> cols, const char *sums, QStringList keys, ReportFilter first,
                 const char *ckCaption, bool ckTyping, const char *failure)
{
    ReportDef d = page(ReportDef::Profit, cls, menu, caption, layout, set);
    d.columns = std::move(cols);
    d.sumTitles = u(sums);
    // Empty for goods, UnitCode and TheUnit for customers, SXMan for employees.
    d.profitKeys = std::move(keys);
    d.filters = {std::move(first), filter(FilterKind::Warehouse, "btnCK", "cbbCK", ckCaption, QStringLiteral("e.CKID"), ckTyping)};
    // The state is fixed to audited bills, and there is no audit filter among the two above,
    // unlike on the period sales pages.
    d.state = ReportDef::AuditedOnly;
    d.preset = ReportDef::ProfitPresets;
    d.titleSort = false;
    d.viewButton = d.printButton = false;
    // The text for a missing row stays empty, as the view and print buttons are off.
    d.texts = {u(failure), true, {}};
    return d;
}

// The rows of all three pages are broken down by goods, with the customer or the employee in front
// where the page is about one.
std::vector<ReportDef> profits()
{
    ReportDef goods = profit("TfrmCountSpCos", "mmSpSaleLR", "商品利润统计报表", "frmCountSpCos", &TdmDataSets::dsQryLR,
                             {col("CKID", "仓库ID"), col("SpCode", "商品编码"), col("SpName", "商品名称"), col("SpKg", "规格型号"),
                              col("Spdw", "单位"), col("SXSumQty", "销售总数量", Mask::Count),
                              col("SXSumMoney", "销售总金额", Mask::Money), col("AvgPrice", "平均成本", Mask::Price),
                              col("SpLr", "商品利润", Mask::Money)},
                             "销售总数量,销售总金额,商品利润", {},
                             filter(FilterKind::GoodsCode, "btnSp", "cbbSp", "商品查询", QStringLiteral("e.SpCode")), "仓库查询",
                             false, "生成商品利润报表错误：");
    // Index 1 is the warehouse filter that profit() appends, so this depends on the order there.
    // The check name of this page is btnCk, while the other two keep btnCK.
    goods.filters[1].check = QStringLiteral("btnCk");
    // Average cost is carried as a hidden column here and shown on the other two pages. This is
    // also the one profit page whose warehouse filter takes typing.
    ReportDef customer = profit(
        "TfrmCountCustomCos", "mmCusSaleLR", "客户利润统计报表", "frmCountCustomCos", &TdmDataSets::dsQryCusLR,
        {col("CusCode", "客户编码"), col("CusName", "客户名称"), col("SXSumQty", "销售总数量", Mask::Count),
         col("SXSumMoney", "销售总金额", Mask::Money), col("SPLR", "销售利润", Mask::Money),
         col("AVGPrice", "平均成本", Mask::Price, false), col("CKID", "仓库ID"), col("SpCode", "商品编码"),
         col("SpName", "商品名称"), col("SpKG", "规格型号"), col("SpDW", "单位")},
        "销售总数量,销售总金额,销售利润", {QStringLiteral("UnitCode"), QStringLiteral("TheUnit")},
        filter(FilterKind::Partner, "btnCus", "cbbCus", "查询客户", QStringLiteral("e.UnitCode")), "查询仓库", true,
        "生成客户利润报表错误：");
    ReportDef employee = profit(
        "TfrmCountEmpCos", "mmEmpSaleLR", "员工销售利润统计", "frmCountEmpCos", &TdmDataSets::dsQryEmpLR,
        {col("EmpName", "职员名称"), col("SpCode", "商品编码"), col("SpName", "商品名称"), col("SpKg", "规格型号"),
         col("SpDW", "计量单位"), col("CKID", "仓库ID"), col("SXSumQty", "销售总数量", Mask::Count),
         col("SXSumMoney", "销售总金额", Mask::Money), col("AVGPrice", "平均成本", Mask::Price),
         col("SpLR", "销售利润", Mask::Money)},
        "销售总数量,销售总金额,销售利润", {QStringLiteral("SXMan")},
        filter(FilterKind::Employee, "btnEmp", "cbbEmp", "职员查询", QStringLiteral("e.SXMan")), "仓库查询", false,
        "生成职员利润报表错误：");
    return {goods, customer, employee};
}

// Builds the daily, monthly or yearly sales page. Year has no test of its own in the nested
// choices: it is what remains when day and month are both false, so a further period value would
// come out with yearly texts.
ReportDef periodSales(ReportDef::Period p)
{
    const bool day = p == ReportDef::Day, month = p == ReportDef::Month;
    ReportDef d = day ? page(ReportDef::PeriodSales, "TfrmDaySale", "mmDaySaleReport", "每日销售报表", "frmDaySale",
                             &TdmDataSets::dsQryDaySale)
                : month ? page(ReportDef::PeriodSales, "TfrmMonthSale", "mmMonthSaleReport", "月度销售报表", "frmMonthSale",
                               &TdmDataSets::dsQryMonthSale)
                        : page(ReportDef::PeriodSales, "TfrmYearSale", "mmYearSaleReport", "年终销售报表", "frmYearSale",
                               &TdmDataSets::dsQryYearSale);
    d.period = p;
    // Field and title are the same word, so the data set of each page has to return its key under
    // exactly this name, for example 月份 for the month.
    const char *key = day ? "日期" : month ? "月份" : "年份";
    d.columns = {col(key, key), col("总销售数量", "总销售数量", Mask::Count), col("总销售金额", "总销售金额", Mask::Money),
                 col("货品编码", "货品编码"), col("货品名称", "货品名称")};
    // Colour and specification change places: the daily page has colour first.
    if (day)
        d.columns.insert(d.columns.end(), {col("颜色", "颜色"), col("规格型号", "规格型号")});
    else
        d.columns.insert(d.columns.end(), {col("规格型号", "规格型号"), col("颜色", "颜色")});
    d.columns.insert(d.columns.end(), {col("单位", "单位"), col("仓库ID", "仓库ID")});
    d.sumTitles = QStringLiteral("总销售数量,总销售金额");
    const bool t = day;   // the monthly and yearly pages take no typing in these combos
    // t covers partner, handler, goods name and specification. The goods code takes typing on all
    // three pages, warehouse and audit state on none. The combo for the warehouse is named cbbck
    // on the yearly page and cbbCK on the others.
    d.filters = {filter(FilterKind::Partner, "btnUnit", "cbbUnit", "往来单位", QStringLiteral("a.UnitCode"), t),
                 filter(FilterKind::Employee, "btnMan", "cbbMan", "经手人", QStringLiteral("a.SXMan"), t),
                 filter(FilterKind::GoodsCode, "btnSpCode", "cbbSpCode", "货品编码", QStringLiteral("b.SpCode")),
                 filter(FilterKind::GoodsName, "btnSpName", "cbbSpName", "货品名称", QStringLiteral("b.SpName"), t),
                 filter(FilterKind::GoodsSpec, "btnSpKg", "cbbSpKg", "规格型号", QStringLiteral("b.SpKg"), t),
                 filter(FilterKind::Warehouse, "btnCK", day || month ? "cbbCK" : "cbbck", "按仓库查", QStringLiteral("a.CKID"), false),
                 filter(FilterKind::AuditState, "btnSh", "cbbSh", "审核状态", QStringLiteral("a.IsSH"), false)};
    // The user picks the audit state through the last filter above, so the page sets no state rule
    // of its own.
    d.state = ReportDef::NoState;
    d.choiceCaption = u(day ? "日报表类型" : month ? "月度报表类型" : "年终报表类型");
    // Issue stands first and return second for each period, so a position means the same on all
    // three pages.
    d.choiceTexts = day ? QStringList{u("销售出货日报表"), u("销售退货日报表")}
                  : month ? QStringList{u("销售出货月报表"), u("销售退货月报表")}
                          : QStringList{u("销售出货年终报表"), u("销售退货年终报表")};
    // The daily page has no date presets; month and year have one set each.
    d.preset = day ? ReportDef::NoPreset : month ? ReportDef::MonthPresets : ReportDef::YearPresets;
    d.yearRange = p == ReportDef::Year;
    // The daily page keeps the default labels for its dates. The monthly labels end in a blank,
    // the yearly ones do not.
    if (!day) {
        d.dateLabel1 = u(month ? "起日 " : "起日");
        d.dateLabel2 = u(month ? "止日 " : "止日");
    }
    d.viewButton = false;
    d.printKind = day ? btDayReport : month ? btMonthReport : btYearReport;
    // The third text stays empty, since the view button is off on these pages.
    d.texts = {u(day ? "生成日销售报表错误：" : month ? "生成月销售报表错误,请重试：" : "生成年终销售报表错误："), true, {}};
    return d;
}

// Unlike the period pages this one has no choice of report type, no presets and two filters only.
ReportDef ranking()
{
    ReportDef d = page(ReportDef::Ranking, "TfrmCustomSale", "mmCustomSaleReport", "客户销售排行榜", "frmCustomSale",
                       &TdmDataSets::dsQryCustomSale);
    // Each field doubles as its title. The filters below use two of these names behind the alias
    // k, and the sum list uses two more, so renaming a column touches all of these places.
    d.columns = {col("客户简码", "客户简码"), col("客户名称", "客户名称"), col("审核状态", "审核状态"),
                 col("销售量", "销售量", Mask::Count), col("销售额", "销售额", Mask::Money)};
    d.sumTitles = QStringLiteral("销售量,销售额");
    // Both filters take typing, the audit state included, where periodSales() passes false for it.
    d.filters = {filter(FilterKind::Partner, "btnUnit", "cbbUnit", "往来单位", QStringLiteral("k.客户简码")),
                 filter(FilterKind::AuditState, "btnSh", "cbbSh", "审核状态", QStringLiteral("k.审核状态"))};
    d.state = ReportDef::NoState;
    d.viewButton = false;
    d.printKind = btCustomReport;
    d.texts = {u("生成客户销售报表错误："), true, {}};
    return d;
}

} // namespace

// Returns 37 definitions in a fixed order: 8 trade, order and assembly details, 4 stock details, 6
// money and material details, 12 statistics, 3 profit pages, 3 period pages and the ranking.
std::vector<ReportDef> all()
{
    std::vector<ReportDef> out = details();
    // The builders share one signature, so a single pointer type fits them. part() is called once
    // per group, and its vector lives until the inner loop ends, which makes it fine to move the
    // elements out.
    for (auto *part : {stockDetails, moneyAndMaterialDetails})
        for (ReportDef &d : part())
            out.push_back(std::move(d));
    for (auto *part : {counts, profits})
        for (ReportDef &d : part())
            out.push_back(std::move(d));
    // Period pages need an argument, so they cannot join the pointer loops above.
    for (ReportDef::Period p : {ReportDef::Day, ReportDef::Month, ReportDef::Year})
        out.push_back(periodSales(p));
    out.push_back(ranking());
    return out;
}

// Builds the whole list for a single lookup, so callers that need many pages do better with one
// call of all(). The comparison is exact, case included: TfrmSpRKDetail is found, TfrmSPRKDetail
// is not. The class names in the list are all different, so the first match is the only one.
ReportDef byClass(const QString &className)
{
    // The list is a temporary that lasts as long as the loop; d refers into it, and the return by
    // value copies the element out in time.
    for (ReportDef &d : all())
        if (d.className == className)
            return d;
    // An unknown name is not reported as an error; the caller gets a default ReportDef and has to
    // check for it.
    return {};
}

} // namespace ReportPages
