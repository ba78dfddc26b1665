/*
 * Describes the four stock bills (other stock-in, other stock-out, stocktaking, transfer) as
 * BillDef values; it posts nothing itself. Each public function starts from describe(), which
 * fills the names, line columns and detail columns, and then sets or replaces what its bill needs,
 * so describe() has to come first. The stock legs carry the direction and cost mode of a movement,
 * while the form and posting members are factories that build their object when called. The masks
 * in G and the data module dm are read while a description is being built.
 */
#include "warehouse/StockBills.h"
#include "core/bill/PrintLines.h"

#include "core/data/Tdm.h"
#include "core/report/BillKinds.h"
#include "core/system/Globals.h"
#include "warehouse/StockPostings.h"
#include "warehouse/TfrmCKDBBill.h"
#include "warehouse/TfrmKCPDBill.h"
#include "warehouse/TfrmSPCKBill.h"
#include "warehouse/TfrmSPRKBill.h"

#include <iterator>

namespace StockBills {

namespace {

using K = BillLineColumn;

// A list or detail column; figures take the mask of their kind.
DBGridColumn col(const char *field, const char *title, bool visible = true)
{
    DBGridColumn g;
    g.FieldName = QString::fromLatin1(field);
    g.Title = QString::fromUtf8(title);
    g.Visible = visible;
    const QString f = g.FieldName.toLower();
    // The comparison runs on the lower-cased name, so the literals here must stay lower case.
    // SpPDQty becomes sppdqty, ends in qty and takes G.CountSet; SpMoney takes G.MoneySet; SpNote
    // matches nothing and keeps the default format.
    if (f == QLatin1String("billmoney") || f == QLatin1String("spmoney"))
        g.DisplayFormat = G.MoneySet;
    else if (f == QLatin1String("billqty") || f.endsWith(QLatin1String("qty")))
        g.DisplayFormat = G.CountSet;
    else if (f == QLatin1String("spprice"))
        g.DisplayFormat = G.PriceSet;
    return g;
}

// Ten columns either way: six leading ones, three figures, the note. A counted bill shows counted,
// book and difference quantities, otherwise quantity, price and amount. describe() asks for the
// uncounted set, which stocktaking() then replaces.
std::vector<DBGridColumn> lineDetail(bool counted)
{
    std::vector<DBGridColumn> d{col("SH", "序号"),     col("SpCode", "货品编码"), col("SpName", "货品名称"),
                                col("SpKg", "规格型号"), col("SpColor", "颜色"),    col("SpDw", "单位")};
    const std::vector<DBGridColumn> figures =
        counted ? std::vector<DBGridColumn>{col("SpPDQty", "实际数量"), col("SpSysQty", "库存数量"), col("SpQty", "损溢数量")}
                : std::vector<DBGridColumn>{col("SpQty", "数量"), col("SpPrice", "单价"), col("SpMoney", "金额")};
    d.insert(d.end(), figures.begin(), figures.end());
    d.push_back(col("SpNote", "备注"));
    return d;
}

// A leg with the 单据类型 of the movement detail and the summary's columns and place
// (no amount title: quantity only).
StockLeg leg(const char *warehouse, int sign, StockLeg::Cost cost, const char *label, const char *qtyTitle,
             const char *amountTitle, int place)
{
    // The price column is SpPrice for every leg built here. The sign gives the direction:
    // StockTools::recount() subtracts a line's quantity when it is negative and adds it otherwise.
    // Places run from 5 to 9 without a repeat: 5 stock-in, 6 stock-out, 7 and 8 the two transfer
    // sides, 9 stocktaking.
    StockLeg l;
    l.warehouseColumn = QString::fromLatin1(warehouse);
    l.priceColumn = QStringLiteral("SpPrice");
    l.sign = sign;
    l.cost = cost;
    l.label = QString::fromUtf8(label);
    l.qtyTitle = QString::fromUtf8(qtyTitle);
    l.amountTitle = QString::fromUtf8(amountTitle);
    l.place = place;
    return l;
}

template <class Posting>
std::function<std::unique_ptr<BillPosting>(const BillDef &, db::Connection &)> posting()
{
    // The lambda captures nothing and takes the description as an argument; a reference to the
    // builder's local BillDef would dangle once the builder returns. Posting needs a constructor
    // from a BillDef and a connection, which the four classes inherit from BillPosting.
    return [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<Posting>(def, c);
    };
}

BillDef describe(const char *table, const char *prefix, const char *man, const char *note, const char *menu,
                 const char *caption, const char *billName, const char *kind, TBillType report, db::DataSet *list)
{
    // The list may be null: the callers pass the data module's dataset only when dm exists, so a
    // description can be built before it. Fields a caller does not set later keep what namedBill()
    // put there.
    BillDef d = namedBill(table, prefix, man, note, menu, caption, billName, kind, report, list);
    d.lineColumns = stockLineColumns();
    d.detailColumns = lineDetail(false);
    return d;
}

// The list of an other stock-in or stock-out bill; its columns differ by their prefix.
std::vector<DBGridColumn> inOutList(const char *man, const char *note, const char *remark, const char *remarkTitle,
                                    const char *typeTitle)
{
    // The arguments carry the bill's own column names (RKMan or CKMan); the rest are the same for
    // both bills. IsPrint is in the list but hidden.
    return {col("BillCode", "单据编号"), col("dDate", "业务日期"),      col(man, "经手人"),
            col(note, "摘要说明"),        col(remark, remarkTitle),      col("IsSH", "审核状态"),
            col("IsPrint", "IsPrint", false), col("OperMan", "操作员"), col("InputDate", "录入时间"),
            col("LastDate", "最后修改时间"), col("SHMan", "审核人"),     col("BillMoney", "单据金额"),
            col("InOutType", typeTitle),  col("BillQty", "单据数量"),    col("CKid", "仓库ID"),
            col("myBillCode", "自定义单号")};
}

} // namespace

BillDef stockIn()
{
    BillDef d = describe("SPRK", "RK.", "RKMan", "RKRemark", "mmRKDJ", "其它入库单管理", "其它入库单", "RK", btSPRK,
                         dm ? &dm->dsQrySPRK1 : nullptr);
    d.listColumns = inOutList("RKMan", "RKNote", "RKRemark", "入库说明", "入库类型");
    // These are the titles inOutList() gives BillMoney and BillQty; a title changed there has to
    // change here as well.
    d.sumTitles = QStringLiteral("单据金额,单据数量");
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("RKMan"), QStringLiteral("经手人")},
                      {QStringLiteral("InOutType"), QStringLiteral("入库类型")}};
    // Stock comes into the warehouse in CKid and the cost is averaged in; a line of 4 counts as +4
    // for that warehouse.
    d.stockLegs = {leg("CKid", +1, StockLeg::Adding, "其它入库单", "其它入库数量", "其它入库金额", 5)};
    d.clearingText = QStringLiteral("清空其它入库表");
    d.entry = stockEntry(QStringLiteral("其它入库单"), true);
    d.print = {{QStringLiteral("商品入库")}, PrintLines::stock()};
    d.texts.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    d.texts.auditedDelete = QStringLiteral("单据已审核不能删除，请去审后再删除。");
    d.texts.auditNoRow = QStringLiteral("没有其它入库单据。");
    d.texts.alreadyAudited = QStringLiteral("单据已经处于审核状态，不需执行此操作。");
    d.texts.unauditNoRow = QStringLiteral("当前没有其它入库单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态，不需执行此操作。");
    d.texts.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    // emplace() creates the form description inside d and returns a reference to it, so the
    // assignments through f land in d and nothing has to be copied back.
    StockForm &f = d.stockForm.emplace();
    f.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("入货仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择入库仓库。"), true}};
    f.noWarehouseButton = QStringLiteral("请选择入库仓。");
    f.noWarehouseEnter = QStringLiteral("请选择货品入库仓。");
    f.typeBox = QStringLiteral("cbbRKType");
    f.typeLabel = QStringLiteral("入库类型");
    f.noType = QStringLiteral("请选择入库类型。");
    f.noteColumn = QStringLiteral("RKNote");
    f.remarkLabel = QStringLiteral("入库说明");
    f.pickerKind = QStringLiteral("JH");
    f.barcodeKind = QStringLiteral("RK");
    // Quantities as typed, unrounded.
    f.floatingQuantity = true;
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSPRKBill(parent); };
    d.posting = posting<OtherStockInPosting>();
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipSPRKNotSh"), QStringLiteral("待审核入库单"), false, 0, 2}};
    return d;
}

BillDef stockOut()
{
    BillDef d = describe("SPCK", "CK.", "CKMan", "CKRemark", "mmCKDJ", "其它出库单管理", "其它出库单", "CK", btSPCK,
                         dm ? &dm->dsQrySPCK1 : nullptr);
    // This form's own designed widths (line number 40 first).
    const int widths[] = {81, 97, 58, 107, 45, 64, 88, 106, 210};
    // Widths go by position: column 0 takes 81, column 8 takes 210. The loop ends at the shorter
    // of the two lists, so extra columns keep the width from stockLineColumns(). A column added or
    // moved in that shared list shifts these widths.
    for (size_t i = 0; i < d.lineColumns.size() && i < std::size(widths); ++i)
        d.lineColumns[i].width = widths[i];
    d.listColumns = inOutList("CKMan", "CKNote", "CKRemark", "出库说明", "出库类型");
    d.sumTitles = QStringLiteral("单据金额,单据数量");
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("CKMan"), QStringLiteral("经手人")},
                      {QStringLiteral("InOutType"), QStringLiteral("出库类型")}};
    // A line of 4 counts as -4 for the warehouse in CKid. The cost mode and the titles are set
    // independently: this leg is QuantityOnly yet has an amount title, so the summary still has an
    // amount column for it.
    d.stockLegs = {leg("CKid", -1, StockLeg::QuantityOnly, "其它出库单", "其它出库数量", "其它出库金额", 6)};
    d.clearingText = QStringLiteral("清空其它出库表");
    d.entry = stockEntry(QStringLiteral("其它出库单"), true);
    d.print = {{QStringLiteral("商品出库")}, PrintLines::stock()};
    d.texts.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    d.texts.auditedDelete = QStringLiteral("单据已审核不能删除，请去审后再删除。");
    d.texts.deleteQuestion = QStringLiteral("是否真的要删除当前选中的商品出库？");
    d.texts.alreadyAudited = QStringLiteral("单据已经处于审核状态。。。不需要执行此操作。");
    d.texts.unauditNoRow = QStringLiteral("当前没有其它出库单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态。不需执行此操作。。。");
    d.texts.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    StockForm &f = d.stockForm.emplace();
    f.addCaption = QStringLiteral("新建货品出库单");
    f.editCaption = QStringLiteral("编辑货品出库单");
    f.viewCaption = QStringLiteral("浏览货品出库单");
    f.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("出货仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择出库的仓库。"), true}};
    f.noWarehouseButton = QStringLiteral("请选择出库仓。");
    f.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    f.typeBox = QStringLiteral("cbbcktype");
    f.typeLabel = QStringLiteral("出库类型");
    f.noType = QStringLiteral("请选择出库类型。");
    f.noteColumn = QStringLiteral("CKNote");
    f.remarkLabel = QStringLiteral("出库说明");
    f.pickerKind = QStringLiteral("SX");
    f.barcodeKind = QStringLiteral("CK");
    f.stockQuestion = true;
    f.notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    f.auditFailed = QStringLiteral("审核失败。");
    f.auditFailedIsError = true;
    f.floatingQuantity = true;
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSPCKBill(parent); };
    d.posting = posting<OtherStockOutPosting>();
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipSPCKNotSh"), QStringLiteral("待审核出库单"), false, 1, 2}};
    return d;
}

BillDef stocktaking()
{
    BillDef d = describe("KCPD", "PD.", "PDMan", "PDRemark", "mmKCPD", "商品库存盘点单管理", "商品库存盘点单", "PD",
                         btKCPD, dm ? &dm->dsQryKCPD1 : nullptr);
    // No BillMoney or BillQty here, unlike the other three lists, so this bill sets no sumTitles.
    d.listColumns = {col("BillCode", "单据编号"), col("dDate", "业务日期"),       col("PDMan", "经手人"),
                     col("PDNote", "摘要说明"),   col("PDRemark", "盘点说明"),    col("IsSH", "审核状态"),
                     col("IsPrint", "IsPrint", false), col("OperMan", "操作员"), col("InputDate", "录入时间"),
                     col("LastDate", "最后修改时间"), col("SHMan", "审核人"),     col("CKid", "仓库ID"),
                     col("myBillCode", "自定义单号")};
    d.detailColumns = lineDetail(true);
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("PDMan"), QStringLiteral("经手人")}};
    // Counted (typed), book (from the stock row) and their difference instead of the figures.
    std::vector<BillLineColumn> cols = stockLineColumns();
    // Replaces the columns at positions 5 to 7 of the shared list. Indexing is unchecked, so
    // stockLineColumns() must return at least eight entries with its figures at these positions; a
    // column inserted before them there would make these lines overwrite the wrong ones. Of the
    // three, only SpPDQty has its first flag true, being the one typed in.
    cols[5] = {QStringLiteral("实际库存"), QStringLiteral("SpPDQty"), K::Quantity, true, {}, 70, true};
    cols[6] = {QStringLiteral("系统库存"), QStringLiteral("SpSysQty"), K::Quantity, false, {}, 70, true};
    cols[7] = {QStringLiteral("损溢数量"), QStringLiteral("SpQty"), K::Quantity, false, {}, 70, true};
    d.lineColumns = cols;
    // The sign stays +1 for gains and losses alike because SpQty is itself signed. With 10 in the
    // book and 8 counted, StocktakingPosting::prepareSave() stores -2, and adding that brings a
    // stock of 10 down to 8; 12 counted gives +2. The empty amount title keeps the summary to
    // quantity.
    d.stockLegs = {leg("CKid", +1, StockLeg::QuantityOnly, "库存盘点单", "盘点盈亏", "", 9)};
    d.clearingText = QStringLiteral("清空库存盘点表");
    // Enter goes from the counted quantity to the note.
    d.entry = stockEntry(QStringLiteral("库存盘点单"), true);
    d.print = {{QStringLiteral("库存盘点")}, PrintLines::stocktaking()};
    // The route and the last column come after stockEntry() because that assignment replaces the
    // whole of d.entry and would wipe them out.
    d.entry.route = {{QStringLiteral("SpPDQty"), QStringLiteral("SpNote")}};
    d.entry.last = QStringLiteral("SpNote");
    d.texts.noRow = QStringLiteral("当前没有库存盘点单记录。");
    d.texts.viewNoRow = d.texts.deleteNoRow = QStringLiteral("当前没有商品库存盘点单记录。");
    d.texts.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    d.texts.unauditNoRow = QStringLiteral("当前没有商品库存盘点单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态，不需执行此操作。");
    d.texts.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    StockForm &f = d.stockForm.emplace();
    f.addCaption = QStringLiteral("新建货品盘点单");
    f.editCaption = QStringLiteral("编辑货品盘点单");
    f.viewCaption = QStringLiteral("浏览货品盘点单");
    f.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("盘点仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择盘点的仓库。"), true}};
    f.noWarehouseButton = QStringLiteral("请选择盘点的仓库。");
    f.noWarehouseEnter = QStringLiteral("请选择货品盘点仓。");
    f.noteColumn = QStringLiteral("PDNote");
    f.remarkLabel = QStringLiteral("盘点说明");
    f.pickerKind = QStringLiteral("JH");
    // Goes with the replaced columns: a stocktaking line has counts but no price or amount.
    f.amounts = false;
    // A deactivated item may still have stock to count.
    f.activeGoodsOnly = false;
    f.notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    f.auditFailed = QStringLiteral("错误：");
    f.auditFailedIsError = true;
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmKCPDBill(parent); };
    d.posting = posting<StocktakingPosting>();
    d.refreshKeepsPanel = true;
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipKCPDNotSh"), QStringLiteral("待审核盘点单"), false, 0, 2}};
    return d;
}

BillDef transfer()
{
    // DBNote is passed where the other three bills pass their Remark column; this bill lists no
    // separate remark, so noteColumn and remarkLabel are not set below.
    BillDef d = describe("CKDB", "DB.", "DBMan", "DBNote", "mmCKDB", "仓库调拨单据管理", "仓库调拨单", "DB", btCKDB,
                         dm ? &dm->dsQryCKDB : nullptr);
    d.listColumns = {col("BillCode", "单据编号"),  col("dDate", "业务日期"),        col("DBMan", "经手人"),
                     col("DBNote", "摘要说明"),    col("IsSH", "审核状态"),         col("IsPrint", "IsPrint", false),
                     col("OperMan", "操作员"),     col("InputDate", "录入时间"),    col("LastDate", "最后修改时间"),
                     col("OutCK", "调出仓ID", false), col("InCK", "调入仓ID", false), col("SHMan", "审核人"),
                     col("InCKName", "调入仓库"),  col("OutCKName", "调出仓库"),    col("BillMoney", "单据金额"),
                     col("BillQty", "单据数量"),   col("myBillCode", "自定义单号")};
    d.sumTitles = QStringLiteral("单据金额,单据数量");
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("DBMan"), QStringLiteral("经手人")}};
    // The receiving side first within each line: it keeps the cost, the issuing side does not.
    d.stockLegs = {leg("InCK", +1, StockLeg::Adding, "仓库调拨单", "调拨入库数量", "调拨入库金额", 7),
                   leg("OutCK", -1, StockLeg::QuantityOnly, "仓库调拨单", "调拨出库数量", "调拨出库金额", 8)};
    d.clearingText = QStringLiteral("清空仓库调拨表");
    d.entry = stockEntry(QStringLiteral("仓库调拨单"), false);
    d.print = {{QStringLiteral("调拨单")}, PrintLines::stock()};
    d.texts.deleteNoRow = QStringLiteral("当前没有仓库调拨记录。");
    d.texts.deleteQuestion = QStringLiteral("是否真的要删除当前选中的仓库调拨？");
    d.texts.unauditNoRow = QStringLiteral("当前没有仓库调拨单据。");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于去核状态，不需再执行此操作。");
    d.texts.unauditOk = QStringLiteral("单据去核成功。");
    d.texts.unauditFailed = QStringLiteral("单据去核失败。");
    StockForm &f = d.stockForm.emplace();
    f.addCaption = QStringLiteral("新建仓库调拨单");
    f.editCaption = QStringLiteral("编辑仓库调拨单");
    f.viewCaption = QStringLiteral("查看仓库调拨单");
    // The save checks the receiving warehouse first; the goods come from the issuing one.
    f.warehouses = {{QStringLiteral("cbbInCK"), QStringLiteral("调入仓库"), QStringLiteral("InCK"),
                     QStringLiteral("InCKName"), QStringLiteral("请选择调入的仓库。"), false},
                    {QStringLiteral("cbbOutCK"), QStringLiteral("调出仓库"), QStringLiteral("OutCK"),
                     QStringLiteral("OutCKName"), QStringLiteral("请选择调出的仓库。"), true}};
    // An index into warehouses counted from 0, so 1 is cbbOutCK, the issuing side. Reordering the
    // two entries means changing this too.
    f.goodsBox = 1;
    f.noWarehouseButton = QStringLiteral("请选择调出仓。");
    f.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    // The same text TransferPosting refuses with, taken from its static method so that the form
    // and the posting cannot drift apart.
    f.sameWarehouses = TransferPosting::sameWarehouses();
    f.moneyLabel = QStringLiteral("合计金额");
    f.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量,单价等");
    f.pickerKind = QStringLiteral("JH");
    f.barcodeKind = QStringLiteral("RK");
    // A deactivated item may still have stock to move.
    f.activeGoodsOnly = false;
    f.stockQuestion = true;
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmCKDBBill(parent); };
    d.posting = posting<TransferPosting>();
    d.refreshKeepsPanel = true;
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipCKDBNotSh"), QStringLiteral("待审核调拨单"), false, 1, 2}};
    return d;
}

} // namespace StockBills
