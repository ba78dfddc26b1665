/*
 * Builds the definitions by which the bill frame runs sales deliveries, returns and orders. Each
 * public function starts from salesBill, picks a list dataset, fills in columns, search fields,
 * print forms and messages through the local helpers, and adds two factories, one for the entry
 * form and one for the posting object. Number masks are read from G during the call, so G must
 * hold its settings by then.
 */
#include "sales/SalesBills.h"
#include "core/report/BillKinds.h"
#include "core/bill/PrintLines.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "sales/SXCHPosting.h"
#include "sales/TfrmSXCHBill.h"
#include "sales/TfrmSXCHDBill.h"
#include "sales/TfrmSXTHBill.h"

namespace {

using K = BillLineColumn;

// Field names are ASCII and go through Latin-1, but titles are Chinese and must be decoded as
// UTF-8 or they would come out garbled.
DBGridColumn col(const char *field, const char *title, int width = 90, const QString &mask = {}, bool visible = true)
{
    DBGridColumn c = gridColumn(QString::fromLatin1(field), QString::fromUtf8(title), width, mask);
    c.Visible = visible;
    return c;
}

// The column stays in the list with Visible false; without a title, as for IsOver, its caption is
// empty.
DBGridColumn hidden(const char *field, const char *title = "") { return col(field, title, 90, {}, false); }

// The lines grid: code, name, colour, specification, unit, quantity, price, discount,
// discounted price, amount, [delivered,] note.
std::vector<BillLineColumn> lineColumns(const char *codeTitle, const char *priceTitle, bool delivered)
{
    // The values are positional, so a change to the member order of BillLineColumn would shift
    // them silently. The code and price titles come from the caller because returns word them
    // differently.
    std::vector<BillLineColumn> c = {
        {QString::fromUtf8(codeTitle), QStringLiteral("SpCode"), K::Text, true, {}, 78, true},
        {QStringLiteral("货品名称"), QStringLiteral("SpName"), K::Text, false, {}, 102, true},
        {QStringLiteral("颜色"), QStringLiteral("SpColor"), K::Text, false, {}, 54},
        {QStringLiteral("规格型号"), QStringLiteral("SpKg"), K::Text, false, {}, 79},
        {QStringLiteral("单位"), QStringLiteral("SpDw"), K::Text, false, {}, 45},
        {QStringLiteral("数量"), QStringLiteral("SpQty"), K::Quantity, true, {}, 49, true},
        {QString::fromUtf8(priceTitle), QStringLiteral("SpPrice"), K::Price, true, {}, 52, true},
        {QStringLiteral("折扣"), QStringLiteral("JK"), K::Rate, true, {}, 53, true},
        {QStringLiteral("折后价"), QStringLiteral("JKPrice"), K::Price, true, {}, 61, true},
        {QStringLiteral("金额"), QStringLiteral("SpMoney"), K::Money, false, {}, 72, true},
    };
    // Pushed before the note so that the note stays last: orders get 12 columns, deliveries and
    // returns 11.
    if (delivered)
        c.push_back({QStringLiteral("到货数量"), QStringLiteral("SpDHQty"), K::Quantity, false, {}, 60});
    c.push_back({QStringLiteral("备注"), QStringLiteral("SpNote"), K::Text, true, {}, 140});
    return c;
}

// Gives six fixed columns, the delivered quantity if asked for, then six more: 13 for orders, 12
// otherwise. Here the delivered quantity stands before the ordered one, whereas lineColumns puts
// it after the amount.
std::vector<DBGridColumn> detailColumns(bool delivered)
{
    std::vector<DBGridColumn> c = {col("SH", "序号", 40), col("SpCode", "货品编码"), col("SpName", "货品名称", 120),
                                   col("SpKg", "规格型号"), col("SpColor", "颜色", 60), col("SpDw", "单位", 50)};
    if (delivered)
        c.push_back(col("SpDHQty", "到货数量", 70, G.CountSet));
    // The braced list lives until the loop ends, so the reference is valid, and push_back copies
    // each column. JK is a discount rate and gets no mask, unlike the quantity, prices and amount.
    for (const DBGridColumn &d : {col("SpQty", "数量", 70, G.CountSet), col("SpPrice", "单价", 70, G.PriceSet),
                                  col("JK", "折扣", 50), col("JKPrice", "折后价", 70, G.PriceSet),
                                  col("SpMoney", "金额", 80, G.MoneySet), col("SpNote", "备注", 140)})
        c.push_back(d);
    return c;
}

// Turns column and caption pairs into search fields in the order given.
std::vector<TFieldObj> fields(std::initializer_list<std::pair<const char *, const char *>> list)
{
    std::vector<TFieldObj> out;
    for (const auto &[column, caption] : list)
        out.push_back({QString::fromLatin1(column), QString::fromUtf8(caption)});
    return out;
}

// The handler and note columns, SXMan and SXNote, are fixed here because the three bill tables
// share them. Table, prefix, menu and texts vary by bill.
BillDef salesBill(const char *table, const char *prefix, const char *menu, const char *caption,
                  const char *billName, TBillType report)
{
    BillDef d = namedBill(table, prefix, "SXMan", "SXNote", menu, caption, billName, nullptr, report);
    d.refreshKeepsPanel = true;
    return d;
}

// Deliveries and returns: the same list but for the titles of the settlement columns.
std::vector<DBGridColumn> tradeList(const char *due, const char *settled, const char *open)
{
    // The three arguments title GetPay, GetedMoney and NoPay in that order. NoPay is built with
    // its title and mask but not visible, so the open amount is part of the list without being
    // shown at first.
    const QString m = G.MoneySet;
    return {col("BillCode", "单据编号", 130), col("dDate", "业务日期"), col("SXMan", "经手人", 70),
            col("UnitCode", "客户编码"), col("TheUnit", "客户名称", 140), hidden("UnitAddr", "联系地址"),
            hidden("UnitPhone", "联系电话"), hidden("UnitMan", "联系人"), col("DBillCode", "订货单号", 130),
            col("BillMoney", "单据金额", 90, m), col("NotGetMoney", "优惠金额", 90, m), col("GetPay", due, 90, m),
            col("GetedMoney", settled, 90, m), col("NoPay", open, 90, m, false), col("SXNote", "摘要说明", 140),
            hidden("IsOver"), col("IsSH", "审核状态", 60), hidden("IsPrint"), col("OperMan", "操作员", 70),
            col("InputDate", "录入时间", 130), col("LastDate", "最后修改时间", 130), col("FpCode", "发票号码"),
            col("IsFp", "开票状态", 60), col("SHMan", "审核人", 70), col("MoneyType", "结算方式"),
            col("BillQty", "单据数量", 80, G.CountSet), col("CKid", "仓库ID", 60), col("myBillCode", "自定义单号")};
}

} // namespace

BillDef sxchBill(db::DataSet *listSet)
{
    BillDef d = salesBill("SXCH", "SX.", "mmSXCH", "销售出库单管理", "销售出货单", btSXCH);
    d.lineKind = QStringLiteral("SX");
    // A dataset passed in wins; otherwise the data module's is used, and null if dm does not exist
    // yet. The pointer leads into dm itself, so it is valid only while dm lives and must not be
    // deleted through the definition.
    d.dataSet = listSet ? listSet : dm ? &dm->dsQrySXCH1 : nullptr;
    d.listColumns = tradeList("本单应收", "已收金额", "未收金额");
    d.detailColumns = detailColumns(false);
    // These are column titles, not field names. 本单应收, 已收金额 and 未收金额 repeat the arguments given to
    // tradeList above, so a reworded title has to change in both places.
    d.sumTitles = QStringLiteral("单据金额,优惠金额,本单应收,已收金额,未收金额,单据数量");
    d.searchFields = fields({{"BillCode", "单据编号"}, {"SxMan", "经手人"}, {"TheUnit", "客户名称"},
                             {"UnitCode", "客户简码"}, {"UnitMan", "联系人"}, {"UnitPhone", "联系电话"},
                             {"UnitAddr", "联系地址"}, {"DBillCode", "订单号"}, {"SXNote", "摘要说明"},
                             {"FPCode", "发票号码"}, {"MoneyType", "结算方式"}, {"SHMan", "审核人"},
                             {"OperMan", "操作员"}});
    d.lineColumns = lineColumns("货品编码", "单价", false);
    // Goes with texts.unauditBlocked below, which tells the user that a receipt has already been
    // recorded.
    d.unauditCheck = BillDef::SalesReceiptLines;
    StockLeg out;
    // The negative sign takes goods out: a line of 5 counts as -5 in the warehouse.
    out.sign = -1;
    out.label = QStringLiteral("销售出货单");
    out.qtyTitle = QStringLiteral("销售出库数量");
    out.amountTitle = QStringLiteral("销售出库金额");
    out.place = 3;
    d.stockLegs = {out};
    d.clearingText = QStringLiteral("清空销售出库表");
    d.entry = tradeEntry(QStringLiteral("销售出货单"), true);
    // Deliveries name three print forms where returns and orders name one; the forms share one set
    // of print lines, which returns use too.
    d.print = {{QStringLiteral("销售出货"), QStringLiteral("销售出货单二"), QStringLiteral("销售出货单三")}, PrintLines::sales()};
    d.texts.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    d.texts.auditedDelete = QStringLiteral("单据已审核不能删除，请去审后再删除。");
    d.texts.alreadyAudited = QStringLiteral("单据已经处于审核状态，不需执行此操作。");
    d.texts.unauditNoRow = QStringLiteral("当前没有销售出货单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态，不需执行此操作。");
    d.texts.unauditBlocked = QStringLiteral("单据去审失败，已有收款记录，不能去审。");
    d.texts.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    d.texts.invoiceNoRow = QStringLiteral("没有销售出库单据。");
    d.invoiceCommand = true;
    // Makes a new form at each call and passes the caller's parent on to it.
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSXCHBill(parent); };
    // The definition and connection arrive as arguments instead of being captured: d is a local
    // that is returned by value, so a captured reference to it would dangle. The unique_ptr hands
    // the posting object to the caller.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<SXCHPosting>(def, c);
    };
    // The reminder panel: its drafts, and the bills not yet paid in full.
    d.reminders = {{QStringLiteral("SysTipSXCHNotSh"), QStringLiteral("待审核销售单"), false, 0, 0},
                   {QStringLiteral("SysTipSXCHNoPay"), QStringLiteral("待结算销售单"), true, 0, 0}};
    return d;
}

BillDef sxthBill(db::DataSet *listSet)
{
    BillDef d = salesBill("SXTH", "ST.", "mmSXTH", "销售退货单管理", "销售退货单", btSXTH);
    d.lineKind = QStringLiteral("ST");
    d.dataSet = listSet ? listSet : dm ? &dm->dsQrySXTH1 : nullptr;
    // Same fields as for deliveries, titled as money to be refunded; sumTitles below repeats these
    // three titles and must stay in step.
    d.listColumns = tradeList("本单应退", "已退金额", "未退金额");
    d.detailColumns = detailColumns(false);
    d.sumTitles = QStringLiteral("单据金额,优惠金额,本单应退,已退金额,未退金额,单据数量");
    d.searchFields = fields({{"BillCode", "单据编号"}, {"SxMan", "经手人"}, {"TheUnit", "客户名称"},
                             {"UnitCode", "客户简码"}, {"UnitMan", "联系人"}, {"UnitPhone", "联系电话"},
                             {"UnitAddr", "联系地址"}, {"DBillCode", "订单号"}, {"SXNote", "摘要说明"},
                             {"FPCode", "发票号码"}, {"MoneyType", "结算方式"}, {"SHMan", "审核人"},
                             {"OperMan", "操作员"}});
    d.lineColumns = lineColumns("商品编码", "退价", false);
    // Returns use the same receipt check as deliveries, and the same refusal text.
    d.unauditCheck = BillDef::SalesReceiptLines;
    // The sign is left at its default, unlike the delivery's -1, because returned goods come in.
    StockLeg in;
    in.label = QStringLiteral("销售退货单");
    in.qtyTitle = QStringLiteral("销售退货数量");
    in.amountTitle = QStringLiteral("销售退货金额");
    in.place = 4;
    d.stockLegs = {in};
    d.clearingText = QStringLiteral("清空销售退货表");
    d.entry = tradeEntry(QStringLiteral("销售退货单"), true);
    d.print = {{QStringLiteral("销售退货")}, PrintLines::sales()};
    // auditedDelete and invoiceNoRow are set for deliveries but not here, so returns keep whatever
    // namedBill left in them.
    d.texts.auditedEdit = QStringLiteral("已审核单据不能修改，请去审后再修改。。。");
    d.texts.alreadyAudited = QStringLiteral("单据已经处于审核状态。不需要执行此操作");
    d.texts.unauditNoRow = QStringLiteral("当前没有销售退货单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态。不需要执行此操作");
    d.texts.unauditBlocked = QStringLiteral("单据去审失败，已有收款记录，不能去审。");
    d.texts.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    d.invoiceCommand = true;
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSXTHBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<SXTHPosting>(def, c);
    };
    // The reminder panel: its drafts, and the returns not yet paid back in full.
    d.reminders = {{QStringLiteral("SysTipSXTHNotSh"), QStringLiteral("待审核销退单"), false, 1, 0},
                   {QStringLiteral("SysTipSXTHNoPay"), QStringLiteral("待结算销退单"), true, 1, 0}};
    return d;
}

BillDef sxchdBill(db::DataSet *listSet)
{
    // The menu name is mmSXDH, not built from the table name as for the other two bills, so it
    // cannot be derived from SXCHD.
    BillDef d = salesBill("SXCHD", "SD.", "mmSXDH", "销售订货单据管理", "销售订货单", btSXCHD);
    d.lineKind = QStringLiteral("SX");
    d.dataSet = listSet ? listSet : dm ? &dm->dsQrySXCHD : nullptr;
    const QString m = G.MoneySet, q = G.CountSet;
    // Orders do not use tradeList: they carry an arrival date, a delivery state and a delivered
    // quantity, keep the settlement way in GetWay instead of MoneyType, and have no invoice
    // columns. GetedMoney and NotGetMoney are invisible but keep their titles, which sumTitles
    // lists.
    d.listColumns = {col("BillCode", "单据编号", 130), col("dDate", "业务日期"), col("ODate", "到货日期"),
                     col("SXMan", "经办人", 70), col("UnitCode", "客户编码"), col("TheUnit", "客户名称", 140),
                     hidden("UnitAddr", "联系地址"), hidden("UnitPhone", "联系电话"), hidden("UnitMan", "联系人"),
                     hidden("DBillCode"), col("BillMoney", "单据金额", 90, m), col("GetedMoney", "本单应收", 90, m, false),
                     col("NotGetMoney", "优惠金额", 90, m, false), col("SXNote", "摘要说明", 140), hidden("IsOver"),
                     col("IsSH", "审核状态", 60), hidden("IsPrint"), col("OperMan", "操作员", 70),
                     col("InputDate", "录入时间", 130), col("LastDate", "最后修改时间", 130), hidden("CKid", "仓库ID"),
                     hidden("BillType"), col("SHMan", "审核人", 70), col("GetWay", "结算方式"),
                     col("DHState", "到货状态", 70), col("BillQty", "订货总数量", 80, q), col("BillDHQty", "到货数量", 80, q),
                     hidden("myBillCode", "自定义单号")};
    d.detailColumns = detailColumns(true);
    d.sumTitles = QStringLiteral("单据金额,优惠金额,本单应收,订货总数量,到货数量");
    d.searchFields = fields({{"BillCode", "单据编号"}, {"SXMan", "经办人"}, {"UnitCode", "客户简码"},
                             {"TheUnit", "客户名称"}, {"UnitMan", "联系人"}, {"UnitPhone", "联系电话"},
                             {"UnitAddr", "联系地址"}, {"DHState", "到货状态"}, {"SXNote", "摘要说明"},
                             {"GetWay", "结算方式"}, {"SHMan", "审核人"}, {"OperMan", "操作员"}});
    d.lineColumns = lineColumns("货品编码", "单价", true);
    // No stock leg: the order's warehouse is its header's.
    d.keeps.warehouses = {{d.table, QStringLiteral("CKid")}};
    // Names the same header column as keeps.warehouses, so a rename of CKid must reach both.
    d.keeps.stockRow = QStringLiteral("CKid");
    d.clearingText = QStringLiteral("清空销售订货单表");
    d.entry = tradeEntry(QStringLiteral("销售订货单"), false);
    d.print = {{QStringLiteral("销售订单")}, PrintLines::salesOrder()};
    d.texts.unauditNoRow = QStringLiteral("没有销售订货单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态，不需再再执行此操作。");
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSXCHDBill(parent); };
    // No unauditCheck is set for orders; the refusal to un-audit a delivered order comes from the
    // guards that SXCHDPosting overrides.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<SXCHDPosting>(def, c);
    };
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipSXCHDNotSh"), QStringLiteral("待审核订销单"), false, 0, 4}};
    return d;
}
