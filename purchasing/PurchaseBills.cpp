/*
 * Builds the descriptions of purchase receipts, orders and returns. Each public function starts
 * from namedBill, then fills in grid columns, search fields, entry lines, texts and reminders,
 * with stock legs for the two bills that move goods. Entry form and posting are stored as lambdas,
 * so neither exists until one is called. The helpers hold what the three share, and take the
 * number formats from G at the moment a definition is built.
 */
#include "purchasing/PurchaseBills.h"
#include "core/report/BillKinds.h"
#include "core/bill/PrintLines.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "purchasing/CKJHDPosting.h"
#include "purchasing/CKJHPosting.h"
#include "purchasing/CKTHPosting.h"
#include "purchasing/TfrmCKJHBill.h"
#include "purchasing/TfrmCKJHDBill.h"
#include "purchasing/TfrmCKTHBill.h"

namespace PurchaseBills {

namespace {

// One grid column in short form. It shows unless the third value is false; a hidden one is still
// part of the definition, with its title.
struct Col {
    const char *field;
    const char *title;
    bool visible = true;
};

// Turns the short rows into grid columns in the same order and picks each number format by field
// name: SpDHQty gets the count format, JKPrice the price format. A name in none of the groups,
// such as JK, keeps the column's default, so a new figure has to be added to its group here.
std::vector<DBGridColumn> columns(std::initializer_list<Col> cols)
{
    std::vector<DBGridColumn> out;
    for (const Col &c : cols) {
        DBGridColumn g;
        g.FieldName = QString::fromLatin1(c.field);
        g.Title = QString::fromUtf8(c.title);
        g.Visible = c.visible;
        // Compared in lower case, so the names listed below must be written that way too; one with
        // a capital would never match.
        const QString f = g.FieldName.toLower();
        if (f == QLatin1String("billmoney") || f == QLatin1String("notgetmoney") || f == QLatin1String("getpay")
            || f == QLatin1String("getedmoney") || f == QLatin1String("nopay") || f == QLatin1String("spmoney"))
            g.DisplayFormat = G.MoneySet;
        else if (f == QLatin1String("billqty") || f == QLatin1String("billdhqty") || f == QLatin1String("spqty")
                 || f == QLatin1String("spdhqty"))
            g.DisplayFormat = G.CountSet;
        else if (f == QLatin1String("spprice") || f == QLatin1String("jkprice"))
            g.DisplayFormat = G.PriceSet;
        out.push_back(g);
    }
    return out;
}

// Pairs of field name and caption for the search box. The captions are independent of the grid
// titles: UnitCode is 供应商简码 here and 供应商编码 in the lists.
std::vector<TFieldObj> fields(std::initializer_list<std::pair<const char *, const char *>> items)
{
    std::vector<TFieldObj> out;
    for (const auto &[field, caption] : items)
        out.push_back({QString::fromLatin1(field), QString::fromUtf8(caption)});
    return out;
}

// Goods, quantity, price, discount, discounted price, amount and note, as purchase forms title them.
std::vector<BillLineColumn> lineColumns(const char *priceTitle)
{
    // Titles and flags are set by position, so a column added or moved in tradeLineColumns shifts
    // them: 6 must stay the price and 8 the discounted price.
    std::vector<BillLineColumn> cols = tradeLineColumns();
    cols[0].title = QStringLiteral("货品编码");
    cols[1].title = QStringLiteral("货品名称");
    cols[6].title = QString::fromUtf8(priceTitle);
    cols[8].editable = true;   // a discounted price stands while price or discount is blank
    // A line the save takes names its goods and has every figure.
    for (int i : {1, 6, 7, 8, 9})
        cols[size_t(i)].required = true;
    return cols;
}

// Columns of the lines shown under a list. They are put together from up to three parts, since
// only orders have a received quantity.
std::vector<DBGridColumn> detailColumns(bool order)
{
    std::vector<DBGridColumn> d = columns({{"SH", "序号"}, {"SpCode", "货品编码"}, {"SpName", "货品名称"},
                                           {"SpKg", "规格型号"}, {"SpColor", "颜色"}, {"SpDw", "单位"}});
    // For an order SpDHQty lands between the unit and the ordered quantity. It goes through
    // columns() like the rest and so gets the count format.
    if (order)
        for (const DBGridColumn &c : columns({{"SpDHQty", "到货数量"}}))
            d.push_back(c);
    for (const DBGridColumn &c : columns({{"SpQty", "数量"}, {"SpPrice", "单价"}, {"JK", "折扣"},
                                          {"JKPrice", "折后价"}, {"SpMoney", "金额"}, {"SpNote", "备注"}}))
        d.push_back(c);
    return d;
}

// One stock effect of a bill, chosen by sign: +1 gives the receipt's titles with the adding cost
// rule, -1 the return's titles with the removing rule. Everything but leg.sign depends only on
// whether the sign is above zero, so 0 would be labelled as a return.
StockLeg stockLeg(int sign)
{
    StockLeg leg;
    leg.sign = sign;
    leg.cost = sign > 0 ? StockLeg::Adding : StockLeg::Removing;
    leg.label = sign > 0 ? QStringLiteral("采购入库单") : QStringLiteral("采购退货单");
    leg.qtyTitle = sign > 0 ? QStringLiteral("采购入库数量") : QStringLiteral("采购退货数量");
    leg.amountTitle = sign > 0 ? QStringLiteral("采购入库金额") : QStringLiteral("采购退货金额");
    leg.place = sign > 0 ? 1 : 2;
    return leg;
}

} // namespace

// Goods coming in from a supplier. Its single stock leg raises stock on audit, and the payment
// columns show what is owed, discounted and paid.
BillDef receipt()
{
    BillDef d = namedBill("CKJH", "JH.", "JhMan", "JhNote", "mmCKJH", "采购入库单管理", "采购入库单", "JH", btCKJH,
                          dm ? &dm->dsQryCKJH1 : nullptr);
    d.listColumns = columns({{"BillCode", "单据编号"}, {"dDate", "业务日期"}, {"JhMan", "经手人"},
                             {"UnitCode", "供应商编码"}, {"TheUnit", "供应商名称"}, {"UnitAddr", "联系地址", false},
                             {"UnitPhone", "联系电话", false}, {"UnitMan", "联系人", false}, {"DBillCode", "订单号码"},
                             {"BillMoney", "单据金额"}, {"GetedMoney", "已付金额"}, {"NoPay", "未付金额", false},
                             {"JhNote", "摘要说明"}, {"IsSH", "审核状态"}, {"IsOver", "IsOver", false},
                             {"IsPrint", "IsPrint", false}, {"OperMan", "操作员"}, {"InputDate", "录入时间"},
                             {"LastDate", "最后修改时间"}, {"IsFp", "开票状态"}, {"FpCode", "发票号码"},
                             {"SHMan", "审核人"}, {"MoneyType", "结算方式"}, {"BillQty", "单据数量"},
                             {"CKid", "仓库ID", false}, {"GetPay", "本单应付"}, {"NotGetMoney", "优惠金额"},
                             {"myBillCode", "自定义单号"}});
    d.detailColumns = detailColumns(false);
    // Each name here is also a title in listColumns, so a column retitled above should be retitled
    // here as well.
    d.sumTitles = QStringLiteral("单据金额,优惠金额,本单应付,已付金额,未付金额,单据数量");
    d.searchFields = fields({{"BillCode", "单据编号"}, {"JhMan", "经手人"}, {"UnitCode", "供应商简码"},
                             {"TheUnit", "供应商名称"}, {"UnitMan", "联系人"}, {"UnitPhone", "联系电话"},
                             {"UnitAddr", "联系地址"}, {"DBillCode", "订单号"}, {"JhNote", "摘要说明"},
                             {"FpCode", "发票号码"}, {"MoneyType", "结算方式"}, {"SHMan", "审核人"},
                             {"OperMan", "操作员"}});
    d.lineColumns = lineColumns("进价");
    d.invoiceCommand = true;
    d.unauditCheck = BillDef::PurchasePaymentLines;
    // With +1 a line of 3 adds 3 to stock on audit, and un-audit takes the 3 back out.
    d.stockLegs = {stockLeg(+1)};
    d.clearingText = QStringLiteral("清空采购入库表");
    d.entry = tradeEntry(QStringLiteral("采购进货单"), true);
    d.print = {{QStringLiteral("采购进货")}, PrintLines::trade()};
    // Goes with the PurchasePaymentLines check above: the text for a receipt that a payment line
    // already names.
    d.texts.unauditBlocked = QStringLiteral("单据去审失败，已发生付款记录，此单据不能去审。");
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmCKJHBill(parent); };
    // Each call makes a new posting, owned by the caller through the unique_ptr; the definition
    // and connection are passed in, not captured.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<PurchaseReceiptPosting>(def, c);
    };
    // The reminder panel: its drafts, and the bills not yet paid in full.
    d.reminders = {{QStringLiteral("SysTipCKJHNotSh"), QStringLiteral("待审核采购单"), false, 0, 1},
                   {QStringLiteral("SysTipCKJHNoPay"), QStringLiteral("待结算采购单"), true, 0, 1}};
    return d;
}

// Goods ordered but not yet here. Unlike the other two it has no stock leg, no invoice command and
// no payment check on un-audit; PurchaseOrderPosting::onUnaudit refuses instead, once something
// has arrived.
BillDef order()
{
    BillDef d = namedBill("CKJHD", "JD.", "JhMan", "JhNote", "mmCKDH", "采购订货单据管理", "采购订货单", "JH", btCKJHD,
                          dm ? &dm->dsQryCKJHD : nullptr);
    // Titles differ from the receipt's for the same fields: GetedMoney is a hidden 本单应付 here,
    // while the receipt calls it 已付金额 and puts 本单应付 on GetPay.
    d.listColumns = columns({{"BillCode", "单据编号"}, {"dDate", "业务日期"}, {"ODate", "到货日期"},
                             {"JhMan", "经办人"}, {"UnitCode", "供应商编码"}, {"TheUnit", "供应商名称"},
                             {"UnitAddr", "联系地址", false}, {"UnitPhone", "联系电话", false},
                             {"UnitMan", "联系人", false}, {"DBillCode", "DBillCode", false}, {"BillMoney", "单据金额"},
                             {"NotGetMoney", "优惠金额", false}, {"GetedMoney", "本单应付", false},
                             {"CKid", "仓库ID", false}, {"JhNote", "摘要说明"}, {"IsSH", "审核状态"},
                             {"IsOver", "IsOver", false}, {"IsPrint", "IsPrint", false}, {"OperMan", "操作员"},
                             {"InputDate", "录入时间"}, {"LastDate", "最后修改时间"}, {"SHMan", "审核人"},
                             {"FKWay", "结算方式"}, {"DHState", "到货状态"}, {"BillDHQty", "到货数量"},
                             {"BillQty", "订货总数量"}, {"myBillCode", "自定义单号", false}});
    // The true adds the received quantity to the lines; receipts and returns pass false.
    d.detailColumns = detailColumns(true);
    d.sumTitles = QStringLiteral("单据金额,优惠金额,本单应付,订货总数量,到货数量");
    d.searchFields = fields({{"BillCode", "单据编号"}, {"JhMan", "经办人"}, {"UnitCode", "供应商简码"},
                             {"TheUnit", "供应商名称"}, {"UnitMan", "联系人"}, {"UnitPhone", "联系电话"},
                             {"UnitAddr", "联系地址"}, {"DHState", "到货状态"}, {"JhNote", "摘要说明"},
                             {"FKWay", "结算方式"}, {"SHMan", "审核人"}, {"OperMan", "操作员"}});
    // Worked on as a local copy so that one more column can go in. It takes index 10 and moves the
    // note to 11; as lineColumns has already run, the positions it sets, 0 to 9, aren't disturbed.
    std::vector<BillLineColumn> cols = lineColumns("单价");
    // What has arrived, before the note; receipts fill it, never the user.
    cols.insert(cols.begin() + 10, {QStringLiteral("到货数量"), QStringLiteral("SpDHQty"), BillLineColumn::Quantity,
                                    false, {}, 70});
    d.lineColumns = cols;
    // No stock leg: the order's warehouse is its header's.
    d.keeps.warehouses = {{d.table, QStringLiteral("CKid")}};
    d.keeps.stockRow = QStringLiteral("CKid");
    d.clearingText = QStringLiteral("清空采购订货单表");
    d.entry = tradeEntry(QStringLiteral("采购订货单"), false);
    d.print = {{QStringLiteral("采购订单")}, PrintLines::purchaseOrder()};
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态，不需再再执行此操作。");
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmCKJHDBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<PurchaseOrderPosting>(def, c);
    };
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipCKJHDNotSh"), QStringLiteral("待审核订购单"), false, 1, 4}};
    return d;
}

// Goods going back to the supplier, built much like receipt() but with stock going out. The
// payment fields are the same, titled as refunds: GetPay is 本单应退, GetedMoney 已退金额 and NoPay 未退金额.
BillDef returns()
{
    BillDef d = namedBill("CKTH", "TH.", "ThMan", "ThNote", "mmCKTH", "采购退货单管理", "采购退货单", "TH", btCKTH,
                          dm ? &dm->dsQryCKTH1 : nullptr);
    d.listColumns = columns({{"BillCode", "单据编号"}, {"dDate", "业务日期"}, {"ThMan", "经手人"},
                             {"UnitCode", "供应商编码"}, {"TheUnit", "供应商名称"}, {"UnitAddr", "联系地址", false},
                             {"UnitPhone", "联系电话", false}, {"UnitMan", "联系人", false}, {"DBillCode", "订货单号"},
                             {"BillMoney", "单据金额"}, {"NotGetMoney", "优惠金额"}, {"GetPay", "本单应退"},
                             {"GetedMoney", "已退金额"}, {"NoPay", "未退金额", false}, {"ThNote", "摘要说明"},
                             {"IsSH", "审核状态"}, {"IsOver", "IsOver", false}, {"IsPrint", "IsPrint", false},
                             {"OperMan", "操作员"}, {"InputDate", "录入时间"}, {"LastDate", "最后修改时间"},
                             {"FpCode", "发票号码"}, {"IsFp", "开票状态"}, {"SHMan", "审核人"},
                             {"MoneyType", "结算方式"}, {"BillQty", "单据数量"}, {"CKid", "仓库ID"},
                             {"myBillCode", "自定义单号"}});
    d.detailColumns = detailColumns(false);
    // Spelled with the refund titles of this list, not those of the receipt, so the two lists
    // can't be shared.
    d.sumTitles = QStringLiteral("单据金额,优惠金额,本单应退,已退金额,未退金额,单据数量");
    d.searchFields = fields({{"BillCode", "单据编号"}, {"ThMan", "经手人"}, {"TheUnit", "供应商名称"},
                             {"UnitCode", "供应商简码"}, {"UnitMan", "联系人"}, {"UnitPhone", "联系电话"},
                             {"UnitAddr", "联系地址"}, {"DBillCode", "订单号"}, {"ThNote", "摘要说明"},
                             {"FpCode", "发票号码"}, {"MoneyType", "结算方式"}, {"SHMan", "审核人"},
                             {"OperMan", "操作员"}});
    // Same line columns as a receipt; only the price title differs.
    d.lineColumns = lineColumns("退价");
    d.invoiceCommand = true;
    d.unauditCheck = BillDef::PurchasePaymentLines;
    // With -1 a line of 3 takes 3 out of stock on audit, and un-audit puts them back.
    d.stockLegs = {stockLeg(-1)};
    d.clearingText = QStringLiteral("清空采购退货表");
    d.entry = tradeEntry(QStringLiteral("采购退货单"), true);
    d.print = {{QStringLiteral("采购退货")}, PrintLines::trade()};
    // Five texts are replaced here, while receipt() sets only unauditBlocked and order() only
    // alreadyUnaudited; the others there stay as namedBill leaves them.
    d.texts.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    d.texts.alreadyAudited = QStringLiteral("单据已经处于审核状态，不能执行此操作。");
    d.texts.unauditNoRow = QStringLiteral("当前没有采购退货单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态。不需执行此操作。");
    d.texts.unauditBlocked = QStringLiteral("单据去审失败，已有付款记录，不能去审。");
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmCKTHBill(parent); };
    // The posting class has to fit the form and stock leg above: PurchaseReturnPosting touches no
    // order, although DBillCode is listed.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<PurchaseReturnPosting>(def, c);
    };
    // The reminder panel: its drafts, and the returns not yet paid back in full.
    d.reminders = {{QStringLiteral("SysTipCKTHNotSh"), QStringLiteral("待审核退货单"), false, 1, 1},
                   {QStringLiteral("SysTipCKTHNoPay"), QStringLiteral("待结算退货单"), true, 1, 1}};
    return d;
}

} // namespace PurchaseBills
