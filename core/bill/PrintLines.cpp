/*
 * Builds the ordered column lists a bill's lines are printed with, one list per bill layout. Each
 * entry pairs the caption a template uses with a database column and a flag telling whether the
 * value comes from the line or from its goods item. The functions share no state and build a new
 * list on every call, so a caller may change its copy freely. Layouts that look alike still differ
 * in order or in a caption.
 */
#include "core/bill/PrintLines.h"

namespace PrintLines {

namespace {

// A column of the lines table (a) or of the line's goods item (b).
report::PrintColumn a(const char *caption, const char *column) { return {QString::fromUtf8(caption), QString::fromLatin1(column), false}; }
// The flag is the only difference from a(): barcode and brand are read from the goods item.
report::PrintColumn b(const char *caption, const char *column) { return {QString::fromUtf8(caption), QString::fromLatin1(column), true}; }

} // namespace

// The same fourteen columns as sales(), but here the price stands before the colour.
std::vector<report::PrintColumn> trade()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("单价", "SpPrice"),
            a("颜色", "SpColor"), b("条码", "SpSN"), b("品牌", "SpPinPai"), a("数量", "SpQty"), a("折扣", "JK"),
            a("折后价", "JKPrice"), a("金额", "SpMoney"), a("备注", "SpNote"), a("序号", "SH")};
}

std::vector<report::PrintColumn> sales()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("颜色", "SpColor"),
            b("条码", "SpSN"), b("品牌", "SpPinPai"), a("单价", "SpPrice"), a("数量", "SpQty"), a("折扣", "JK"),
            a("折后价", "JKPrice"), a("金额", "SpMoney"), a("备注", "SpNote"), a("序号", "SH")};
}

// Received quantity SpDHQty comes last, after the line number; salesOrder() has the two the other
// way round.
std::vector<report::PrintColumn> purchaseOrder()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), b("条码", "SpSN"),
            b("品牌", "SpPinPai"), a("颜色", "SpColor"), a("单价", "SpPrice"), a("数量", "SpQty"), a("金额", "SpMoney"),
            a("折扣", "JK"), a("折后价", "JKPrice"), a("备注", "SpNote"), a("序号", "SH"), a("到货数量", "SpDHQty")};
}

// JKPrice is captioned "折扣价" here and "折后价" in the other lists, so the captions are not
// interchangeable between templates.
std::vector<report::PrintColumn> salesOrder()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("颜色", "SpColor"),
            b("条码", "SpSN"), b("品牌", "SpPinPai"), a("单价", "SpPrice"), a("数量", "SpQty"), a("折扣", "JK"),
            a("折扣价", "JKPrice"), a("金额", "SpMoney"), a("备注", "SpNote"), a("到货数量", "SpDHQty"), a("序号", "SH")};
}

std::vector<report::PrintColumn> stock()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("颜色", "SpColor"),
            b("条码", "SpSN"), b("品牌", "SpPinPai"), a("数量", "SpQty"), a("单价", "SpPrice"), a("金额", "SpMoney"),
            a("备注", "SpNote"), a("序号", "SH")};
}

// SpQty carries the gain or loss here, beside the counted SpPDQty and the system's SpSysQty; no
// price or amount is printed.
std::vector<report::PrintColumn> stocktaking()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("颜色", "SpColor"), b("条码", "SpSN"),
            b("品牌", "SpPinPai"), a("实际库存", "SpPDQty"), a("系统库存", "SpSysQty"), a("单位", "SpDW"),
            a("损溢数量", "SpQty"), a("备注", "SpNote"), a("序号", "SH")};
}

std::vector<report::PrintColumn> bom()
{
    return {a("配料编码", "SpCode"), a("配料名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("颜色", "SpColor"),
            b("条码", "SpSN"), b("品牌", "SpPinPai"), a("所需数量", "SpQty"), a("成本单价", "SpPrice"),
            a("成本金额", "SpMoney"), a("备注", "SpNote"), a("序号", "SH")};
}

// No goods item columns here. The warehouse ID is captioned "所在仓ID", while disassembly() calls the
// same column "仓库ID".
std::vector<report::PrintColumn> assembly()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("颜色", "SpColor"),
            a("数量", "SpQty"), a("单价", "SpPrice"), a("金额", "SpMoney"), a("备注", "SpNote"), a("序号", "SH"),
            a("所在仓ID", "CKID")};
}

std::vector<report::PrintColumn> disassembly()
{
    return {a("商品编码", "SpCode"), a("商品名称", "SpName"), a("规格型号", "SpKg"), a("单位", "SpDW"), a("颜色", "SpColor"),
            a("数量", "SpQty"), a("单价", "SpPrice"), a("金额", "SpMoney"), a("备注", "SpNote"), a("序号", "SH"),
            a("仓库ID", "CKID")};
}

// Reads the same columns as expense(); only the caption of FeeMoney tells them apart.
std::vector<report::PrintColumn> income()
{
    return {a("费用项目", "FeeName"), a("收入金额", "FeeMoney"), a("备注", "FeeNote"), a("序号", "SH")};
}

std::vector<report::PrintColumn> expense()
{
    return {a("费用项目", "FeeName"), a("支出金额", "FeeMoney"), a("备注", "FeeNote"), a("序号", "SH")};
}

std::vector<report::PrintColumn> receipt()
{
    return {a("业务单据号", "BusBillCode"), a("单据类型", "BillType"), a("单据金额", "BillMoney"), a("已收金额", "GetedMoney"),
            a("未收金额", "NotGetMoney"), a("本次收款", "ThisGet"), a("备注", "GetNote"), a("序号", "SH")};
}

// Shares its columns with receipt(), so GetedMoney and ThisGet hold paid amounts here, under
// captions of their own.
std::vector<report::PrintColumn> payment()
{
    return {a("业务单据号", "BusBillCode"), a("单据类型", "BillType"), a("单据金额", "BillMoney"), a("已付金额", "GetedMoney"),
            a("未付金额", "NotGetMoney"), a("本次付款", "ThisGet"), a("备注", "GetNote"), a("序号", "SH")};
}

} // namespace PrintLines
