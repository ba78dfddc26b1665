/*
 * Builds the definitions that describe each production bill to the bill frame: its table, columns,
 * texts, entry rules, stock legs, and the factories for its form and posting. Assembly and
 * disassembly fill a definition through two shared helpers, and material issue and return start
 * from one common definition that a direction varies. The BOM definition is much smaller and names
 * no form, posting or stock legs. Each call returns a fresh definition, so the display masks are
 * taken from G at that moment. Within a builder the order of assignments matters, because later
 * fields are derived from earlier ones.
 */
#include "production/ProductionBills.h"
#include "core/report/BillKinds.h"
#include "core/bill/PrintLines.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "production/MaterialPosting.h"
#include "production/ProductPosting.h"
#include "production/TfrmLRCHBill.h"
#include "production/TfrmSPCXBill.h"
#include "production/TfrmSPZZBill.h"
#include "production/TfrmTLRKBill.h"

namespace {

using K = BillLineColumn;

// Parts: code, name, colour, specification, unit, quantity, price, amount, warehouse, note.
std::vector<BillLineColumn> partColumns(const QStringList &titles, const std::vector<int> &widths)
{
    // The three arrays below run in parallel with the caller's titles and widths: entry i of each
    // describes the same column. A new column needs an entry at the same position in all five, and
    // the loop bound must grow with them.
    const char *fields[] = {"SpCode", "SpName", "SpColor", "SpKg", "SpDw", "SpQty", "SpPrice", "SpMoney", "CKID", "SpNote"};
    const K::Kind kinds[] = {K::Text, K::Text, K::Text, K::Text, K::Text, K::Quantity, K::Price, K::Money, K::Warehouse, K::Text};
    // Positions 5, 6 and 9 are open for editing: quantity, price and note. The amount and the
    // warehouse are not editable through this flag.
    const bool editable[] = {false, false, false, false, false, true, true, false, false, true};
    std::vector<BillLineColumn> cols;
    // Nothing checks the sizes, so titles and widths must hold at least ten entries each. Only the
    // first column, SpCode, gets the last flag set.
    for (int i = 0; i < 10; ++i)
        cols.push_back({titles[i], QString::fromLatin1(fields[i]), kinds[i], editable[i], {}, widths[size_t(i)], i == 0});
    return cols;
}

// The list and lines columns of both product bills; the warehouse title differs.
void productColumns(BillDef &d, const QString &warehouse, const QString &qtyTitle)
{
    // The fields are the same for both bills; only the titles of CKID and SpQty come from the
    // caller.
    d.listColumns = {
        {QStringLiteral("BillCode"), QStringLiteral("单据编号"), 130},
        {QStringLiteral("dDate"), QStringLiteral("业务日期"), 80},
        {QStringLiteral("ZZMan"), QStringLiteral("经手人"), 70},
        {QStringLiteral("CKID"), warehouse, 60, false},
        {QStringLiteral("SpCode"), QStringLiteral("商品编码"), 90},
        {QStringLiteral("SpName"), QStringLiteral("商品名称"), 120},
        {QStringLiteral("SpKg"), QStringLiteral("规格型号"), 80},
        {QStringLiteral("SpColor"), QStringLiteral("商品颜色"), 60},
        {QStringLiteral("SpDW"), QStringLiteral("计量单位"), 60},
        {QStringLiteral("SpQty"), qtyTitle, 70},
        {QStringLiteral("SpPrice"), QStringLiteral("单价"), 70},
        {QStringLiteral("SpMoney"), QStringLiteral("商品金额"), 80},
        {QStringLiteral("SpNote"), QStringLiteral("备注"), 120},
        {QStringLiteral("ISSH"), QStringLiteral("审核状态"), 60},
        {QStringLiteral("SHMan"), QStringLiteral("审核人"), 60},
        {QStringLiteral("InputDate"), QStringLiteral("录入时间"), 130},
        {QStringLiteral("LastDate"), QStringLiteral("最后修改时间"), 130},
        {QStringLiteral("OperMan"), QStringLiteral("操作员"), 60},
        {QStringLiteral("myBillCode"), QStringLiteral("自定义单号"), 90, false},
    };
    // The mask is matched by field name, so columns can be reordered freely, but renaming a field
    // here means renaming it in this test too. The list shows quantity with the money mask,
    // whereas the lines use the count mask.
    for (DBGridColumn &c : d.listColumns)
        if (c.FieldName == QLatin1String("SpQty") || c.FieldName == QLatin1String("SpMoney"))
            c.DisplayFormat = G.MoneySet;
    // The quantity title is reused from the SpQty column, so the two texts cannot drift apart. For
    // an assembly this gives "组装数量,商品金额". The second title is written out and has to follow the
    // SpMoney column by hand.
    d.sumTitles = qtyTitle + QStringLiteral(",商品金额");
    d.detailColumns = {
        {QStringLiteral("SH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SpCode"), QStringLiteral("商品编码"), 90},
        {QStringLiteral("SpName"), QStringLiteral("商品名称"), 120},
        {QStringLiteral("SpKg"), QStringLiteral("规格型号"), 80},
        {QStringLiteral("SpColor"), QStringLiteral("颜色"), 60},
        {QStringLiteral("SpDw"), QStringLiteral("单位"), 50},
        {QStringLiteral("SpQty"), QStringLiteral("数量"), 60},
        {QStringLiteral("SpPrice"), QStringLiteral("单价"), 60},
        {QStringLiteral("SpMoney"), QStringLiteral("金额"), 70},
        {QStringLiteral("CKID"), QStringLiteral("仓库ID"), 50},
        {QStringLiteral("SpNote"), QStringLiteral("备注"), 120},
    };
    // Position 0 is for quantity, 1 for price and 2 for amount, as the loop below picks them.
    const QString masks[] = {G.CountSet, G.PriceSet, G.MoneySet};
    for (DBGridColumn &c : d.detailColumns) {
        if (c.FieldName == QLatin1String("SpQty"))
            c.DisplayFormat = masks[0];
        else if (c.FieldName == QLatin1String("SpPrice"))
            c.DisplayFormat = masks[1];
        else if (c.FieldName == QLatin1String("SpMoney"))
            c.DisplayFormat = masks[2];
    }
    d.handlerColumn = QStringLiteral("ZZMan");
    d.remarkColumn = QStringLiteral("SpNote");
    d.lineKind = QStringLiteral("ZZ");
    d.texts.alreadyUnaudited = QStringLiteral("单据已经处于去审核状态，不需再执行此操作。");
    d.texts.unauditOk = QStringLiteral("单据去审核成功。");
    d.texts.unauditFailed = QStringLiteral("单据去审核失败。");
    // This reads billName, so the caller must set it before calling productColumns; otherwise the
    // gap in the message stays empty. The text after the mark is only 据, because the name ends in
    // 单: "商品组装单" gives "当前没有商品组装单据。"
    d.texts.unauditNoRow = QStringLiteral("当前没有%1据。").arg(d.billName);
}

} // namespace

// The direction is given twice, through the legs and through AssemblyPosting, which passes
// Assemble to its base. Both must agree, or the save checks would word their refusals for one
// direction while stock is described for the other.
BillDef assemblyBill()
{
    BillDef d;
    d.table = QStringLiteral("SPZZ");
    d.prefix = QStringLiteral("ZZ.");
    d.menuName = QStringLiteral("mmZZ");
    d.formName = QStringLiteral("frmSPZZBill");
    d.caption = QStringLiteral("商品组装单据管理");
    d.billName = QStringLiteral("商品组装单");
    d.reportKind = btSPZZ;
    // Without the data module the definition is still built, with a null data set.
    d.dataSet = dm ? &dm->dsQrySpZZ : nullptr;
    // Called after billName is set, since one of the shared texts is made from it.
    productColumns(d, QStringLiteral("收货仓ID"), QStringLiteral("组装数量"));
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("ZZMan"), QStringLiteral("经手人")},
                      {QStringLiteral("SpCode"), QStringLiteral("商品编码")},
                      {QStringLiteral("SpName"), QStringLiteral("商品名称")},
                      {QStringLiteral("SpKg"), QStringLiteral("规格型号")}};
    d.lineColumns = partColumns({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("颜色"),
                                 QStringLiteral("规格型号"), QStringLiteral("单位"), QStringLiteral("所需数量"),
                                 QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("所在仓库"),
                                 QStringLiteral("备注")},
                                {76, 104, 55, 92, 47, 72, 63, 73, 77, 125});
    d.lineRows = 199;
    d.stockLegs = ProductPosting::legs(ProductPosting::Assemble);
    d.clearingText = QStringLiteral("清空商品组装单");
    // The parts' warehouse (a combo) stands between amount and note.
    d.entry = stockEntry(QStringLiteral("商品组装单"), false);
    d.print = {{QStringLiteral("商品组装单")}, PrintLines::assembly()};
    // stockEntry assigned the whole entry above, so these additions have to follow it; placed
    // earlier they would be overwritten. The added pair leads from SpPrice to SpNote, past the
    // amount and the warehouse, and SpNote is then named as the last field.
    d.entry.route.push_back({QStringLiteral("SpPrice"), QStringLiteral("SpNote")});
    d.entry.last = QStringLiteral("SpNote");
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSPZZBill(parent); };
    // The lambda captures nothing: the definition and the connection are those handed in at the
    // call, not the local d, which is gone once this function has returned.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<AssemblyPosting>(def, c);
    };
    d.keepsChangedListed = true;
    return d;
}

// Mirrors the assembly definition with the opposite legs. The header warehouse is now the sending
// one and each line names a receiving one, so the warehouse titles swap their meaning.
BillDef disassemblyBill()
{
    BillDef d;
    d.table = QStringLiteral("SPCX");
    d.prefix = QStringLiteral("CX.");
    d.menuName = QStringLiteral("mmCX");
    d.formName = QStringLiteral("frmSPCXBill");
    d.caption = QStringLiteral("商品拆卸单据管理");
    d.billName = QStringLiteral("货品拆卸单");
    d.reportKind = btSPCX;
    d.dataSet = dm ? &dm->dsQrySPCX : nullptr;
    productColumns(d, QStringLiteral("发货仓ID"), QStringLiteral("拆卸数量"));
    // The lines below the list say 货品 where the assembly's say 商品.
    for (DBGridColumn &c : d.detailColumns) {
        // Changes titles that productColumns has just set, so it must run after that call, which
        // assigns detailColumns as a whole. The columns of the list above keep their 商品 titles.
        if (c.FieldName == QLatin1String("SpCode"))
            c.Title = QStringLiteral("货品编码");
        else if (c.FieldName == QLatin1String("SpName"))
            c.Title = QStringLiteral("货品名称");
    }
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("ZZMan"), QStringLiteral("经手人")},
                      {QStringLiteral("SpCode"), QStringLiteral("货品编码")},
                      {QStringLiteral("SpName"), QStringLiteral("货品名称")},
                      {QStringLiteral("SpKg"), QStringLiteral("规格型号")}};
    d.lineColumns = partColumns({QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("颜色"),
                                 QStringLiteral("规格型号"), QStringLiteral("单位"), QStringLiteral("数量"),
                                 QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("收货仓库"),
                                 QStringLiteral("备注")},
                                {76, 104, 55, 92, 47, 72, 63, 73, 77, 125});
    d.lineRows = 100;
    d.stockLegs = ProductPosting::legs(ProductPosting::Disassemble);
    d.clearingText = QStringLiteral("清空商品拆卸单");
    // The parts' warehouse (a combo) stands between amount and note.
    d.entry = stockEntry(QStringLiteral("商品拆卸单"), false);
    d.print = {{QStringLiteral("商品拆卸单")}, PrintLines::disassembly()};
    // As for assembly, this extends the entry assigned above and must stay below that assignment.
    d.entry.route.push_back({QStringLiteral("SpPrice"), QStringLiteral("SpNote")});
    d.entry.last = QStringLiteral("SpNote");
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSPCXBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<DisassemblyPosting>(def, c);
    };
    d.refreshKeepsPanel = true;
    d.keepsChangedListed = true;
    return d;
}

// With no stock legs and no posting factory there is nothing here to audit. The BOM window sets up
// its own list columns and constructs BomPosting directly when it deletes.
BillDef bomBill()
{
    BillDef d;
    d.table = QStringLiteral("BOM");
    d.prefix = QStringLiteral("PL.");
    d.handlerColumn = QStringLiteral("Man");
    d.remarkColumn = QStringLiteral("BomNote");
    d.menuName = QStringLiteral("mmBOM");
    d.formName = QStringLiteral("frmEditBom");
    d.caption = QStringLiteral("产品BOM配料管理");
    d.billName = QStringLiteral("BOM配料单");
    d.reportKind = btBOM;
    d.dataSet = dm ? &dm->dsQryBOM : nullptr;
    // The product in the header, its parts in the lines (edited by a dialog of their own).
    d.keeps.goods = {d.table, d.linesTable()};
    d.clearingText = QStringLiteral("清空BOM配料表");
    d.print = {{QStringLiteral("BOM")}, PrintLines::bom()};
    return d;
}

namespace {

// What material issue and return share: lines of the stock layout, the list and lines
// columns but for the person, summary, warehouse and department titles.
BillDef materialBill(MaterialPosting::Direction dir)
{
    // This flag drives every difference between the two bills below. Form and posting are left
    // unset, and the two public builders add them.
    const bool issue = dir == MaterialPosting::Issue;
    BillDef d;
    // Set first because the menu and form names are built from it: "LRCH" gives "mmLRCH" and
    // "frmLRCHBill". Renaming the table would therefore rename both.
    d.table = QString::fromLatin1(issue ? "LRCH" : "TLRK");
    d.prefix = QString::fromLatin1(issue ? "LR." : "TL.");
    d.handlerColumn = QStringLiteral("Man");
    // Read again below for the summary column of the list, so it has to be set before the columns
    // are built.
    d.remarkColumn = QString::fromLatin1(issue ? "CKNote" : "RKNote");
    d.menuName = QStringLiteral("mm") + d.table;
    d.formName = QStringLiteral("frm%1Bill").arg(d.table);
    d.caption = issue ? QStringLiteral("领料出库单管理") : QStringLiteral("退料入库单管理");
    d.billName = issue ? QStringLiteral("领料出库单") : QStringLiteral("退料入库单");
    d.lineKind = QString::fromLatin1(issue ? "CK" : "RK");
    d.reportKind = issue ? btLRCH : btTLRK;
    d.dataSet = dm ? (issue ? &dm->dsQryLRCH : &dm->dsQryTLRK) : nullptr;
    // The person field and its title serve both the list column and the search choice, which keeps
    // the two in step.
    const QString person = QString::fromLatin1(issue ? "LRMan" : "TLMan");
    const QString personTitle = issue ? QStringLiteral("领料人") : QStringLiteral("退料人");
    // Shortens the column lists: a column without a width gets 90, and one without a mask gets an
    // empty mask.
    auto c = [](const QString &field, const QString &title, int width = 90, const QString &mask = {}) {
        return gridColumn(field, title, width, mask);
    };
    std::vector<DBGridColumn> head = {
        c("BillCode", QStringLiteral("单据编号"), 130), c("dDate", QStringLiteral("业务日期"), 80),
        c("Man", QStringLiteral("经手人"), 70), c(person, personTitle, 70), c(d.remarkColumn, QStringLiteral("摘要说明"), 140),
        c("IsSH", QStringLiteral("审核状态"), 60), c("OperMan", QStringLiteral("操作员"), 70),
        c("InputDate", QStringLiteral("录入时间"), 130), c("LastDate", QStringLiteral("最后修改时间"), 130)};
    // The raw warehouse and department ids show under their column names, beside the names.
    std::vector<DBGridColumn> ids = {c(issue ? "ckid" : "CKid", issue ? "ckid" : "CKid", 50)};
    // Kept apart from the other columns because its position depends on the direction. The return
    // has it before the three audit and total columns, as the 11th column; the issue has it after
    // them, as the 14th.
    DBGridColumn depot = c("DepotID", "DepotID", 60);
    const std::vector<DBGridColumn> sums = {c("SHMan", QStringLiteral("审核人"), 70),
                                            c("BillMoney", QStringLiteral("单据金额"), 90, G.MoneySet),
                                            c("BillQty", QStringLiteral("单据数量"), 80, G.CountSet)};
    d.listColumns = head;
    d.listColumns.insert(d.listColumns.end(), ids.begin(), ids.end());
    if (!issue)
        d.listColumns.push_back(depot);
    d.listColumns.insert(d.listColumns.end(), sums.begin(), sums.end());
    if (issue)
        d.listColumns.push_back(depot);
    d.listColumns.push_back(c("ckname", issue ? QStringLiteral("领料仓库") : QStringLiteral("收料仓"), 90));
    d.listColumns.push_back(c("depotname", issue ? QStringLiteral("领料部门") : QStringLiteral("退料部门"), 90));
    d.listColumns.push_back(c("myBillCode", QStringLiteral("自定义单号"), 90));
    // These repeat the titles of the BillMoney and BillQty columns above, not their field names,
    // so a changed title has to be changed in both places.
    d.sumTitles = QStringLiteral("单据金额,单据数量");
    d.detailColumns = {c("SH", QStringLiteral("序号"), 40), c("SpCode", QStringLiteral("货品编码")),
                       c("SpName", QStringLiteral("货品名称"), 120), c("SpKg", QStringLiteral("规格型号")),
                       c("SpColor", QStringLiteral("颜色"), 60), c("SpDw", QStringLiteral("单位"), 50),
                       c("SpQty", QStringLiteral("数量"), 70, G.CountSet), c("SpPrice", QStringLiteral("单价"), 70, G.PriceSet),
                       c("SpMoney", QStringLiteral("金额"), 80, G.MoneySet), c("SpNote", QStringLiteral("备注"), 140)};
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {QStringLiteral("Man"), QStringLiteral("经手人")},
                      {person, personTitle}};
    d.lineColumns = stockLineColumns();
    d.lineRows = 100;
    // The legs follow the same direction as the titles, but the posting's direction is chosen by
    // the public builders.
    d.stockLegs = MaterialPosting::legs(dir);
    // Their postings make a stock row again when they need it.
    d.keeps.noStockRow = true;
    d.clearingText = issue ? QStringLiteral("清空领料出库单") : QStringLiteral("清空退料入库单");
    d.entry = stockEntry(issue ? QStringLiteral("领料单") : QStringLiteral("退料单"), false);
    // The return prints under the short name 退料单, while its billName is 退料入库单, so the print name
    // cannot simply be taken from billName.
    d.print = {{issue ? QStringLiteral("领料出库单") : QStringLiteral("退料单")}, PrintLines::stock()};

    BillDef::Texts &t = d.texts;
    // The short name is used only in the delete question; the message for an empty list uses the
    // full billName. An issue thus asks about a 领料单 but reports that there is no 领料出库单记录.
    const QString one = issue ? QStringLiteral("领料单") : QStringLiteral("退料单");
    t.noRow = QStringLiteral("当前没有%1记录。").arg(d.billName);
    t.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    // A save of a bill audited meanwhile on another workstation says what an edit would.
    t.changedMeanwhile = t.auditedEdit;
    t.auditedDelete = QStringLiteral("单据已审核不能删除，请去审后再删除。");
    t.deleteQuestion = QStringLiteral("是否真的要删除当前选中的%1？").arg(one);
    t.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    // The two bills word these messages differently, down to the punctuation, so they are written
    // out instead of being built from a name. The issue shares one text between audit and un-audit
    // when there is no row; the return has two.
    if (issue) {
        t.auditNoRow = t.unauditNoRow = QStringLiteral("当前没有领料出库单。");
        t.alreadyAudited = QStringLiteral("单据已经处于审核状态。。。不需要执行此操作。");
        t.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态。不需执行此操作。。。");
    } else {
        t.auditNoRow = QStringLiteral("没有退料单。");
        t.unauditNoRow = QStringLiteral("当前没有退料单。");
        t.alreadyAudited = QStringLiteral("单据已经处于审核状态，不需执行此操作。");
        t.alreadyUnaudited = QStringLiteral("单据已经处于未审核状态，不需执行此操作。");
    }
    d.refreshKeepsPanel = true;
    d.keepsChangedListed = true;
    return d;
}

} // namespace

// Issue here must match the direction that MaterialIssuePosting passes to its base. The shared
// part supplies the legs and texts, and the posting class does the checking and posting.
BillDef materialIssueBill()
{
    BillDef d = materialBill(MaterialPosting::Issue);
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmLRCHBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<MaterialIssuePosting>(def, c);
    };
    return d;
}

BillDef materialReturnBill()
{
    // Return has to pair with MaterialReturnPosting below, for the same reason as in the issue.
    BillDef d = materialBill(MaterialPosting::Return);
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmTLRKBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<MaterialReturnPosting>(def, c);
    };
    return d;
}
