#include "production/ProductionBills.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "production/ProductPosting.h"
#include "production/TfrmSPCXBill.h"
#include "production/TfrmSPZZBill.h"

namespace {

using K = BillLineColumn;

// Parts: code, name, colour, specification, unit, quantity, price, amount, warehouse, note.
std::vector<BillLineColumn> partColumns(const QStringList &titles, const std::vector<int> &widths)
{
    const char *fields[] = {"SpCode", "SpName", "SpColor", "SpKg", "SpDw", "SpQty", "SpPrice", "SpMoney", "CKID", "SpNote"};
    const K::Kind kinds[] = {K::Text, K::Text, K::Text, K::Text, K::Text, K::Quantity, K::Price, K::Money, K::Warehouse, K::Text};
    const bool editable[] = {false, false, false, false, false, true, true, false, false, true};
    std::vector<BillLineColumn> cols;
    for (int i = 0; i < 10; ++i)
        cols.push_back({titles[i], QString::fromLatin1(fields[i]), kinds[i], editable[i], {}, widths[size_t(i)], i == 0});
    return cols;
}

// The list and lines columns of both product bills; the warehouse title differs.
void productColumns(BillDef &d, const QString &warehouse, const QString &qtyTitle)
{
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
    for (DBGridColumn &c : d.listColumns)
        if (c.FieldName == QLatin1String("SpQty") || c.FieldName == QLatin1String("SpMoney"))
            c.DisplayFormat = G.MoneySet;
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
    d.texts.unauditNoRow = QStringLiteral("当前没有%1据。").arg(d.billName);
}

} // namespace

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
    d.dataSet = dm ? &dm->dsQrySpZZ : nullptr;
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
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSPZZBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<AssemblyPosting>(def, c);
    };
    return d;
}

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
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSPCXBill(parent); };
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<DisassemblyPosting>(def, c);
    };
    return d;
}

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
    return d;
}
