#include "shell/DataClearing.h"
#include "core/data/Schema.h"

namespace DataClearing {

const std::vector<Entry> &entries()
{
    static const std::vector<Entry> list{
        {"ZlEmployeeClass", "清空职员分类表"}, {"ZlCustomClass", "清空往来单位分类表"},
        {"CustomPrice", "清空客户价格表"},     {"ClassPrice", "清空分类价格表"},
        {"LastPrice", "清空最后一次价格表"},   {"ZlSpClass", "清空商品分类表"},
        {"ZlSpColor", "清空商品颜色表"},       {"ZlSpKg", "清空商品规格表"},
        {"ZlSpPinPai", "清空商品品牌表"},      {"ZlCKInfo", "清空仓库信息表"},
        {"ZlEmployee", "清空职员信息表"},      {"ZlCustom", "清空往来单位表"},
        {"ZlSpInfo", "清空商品资料表"},        {"ZlFeeClass", "清空费用项目类别表"},
        {"ZlBank", "清空银行帐户信息表"},      {"StockInfo", "清空库存表"},
        {"ZlInitMoney", "清空期初账款表"},     {"YSYFMoney", "清空预收预付款单"},
        {"CKJHD", "清空采购订货单表"},         {"SXCHD", "清空销售订货单表"},
        {"CKJH", "清空采购入库表"},            {"CKTH", "清空采购退货表"},
        {"SXCH", "清空销售出库表"},            {"SXTH", "清空销售退货表"},
        {"SPRK", "清空其它入库表"},            {"SPCK", "清空其它出库表"},
        {"KCPD", "清空库存盘点表"},            {"CKDB", "清空仓库调拨表"},
        {"SRDJ", "清空收入单据表"},            {"ZCDJ", "清空支出单据表"},
        {"InBank", "清空银行转入表"},          {"OutBank", "请空银行转出表"},
        {"TrunBank", "请空银行帐账表"},        {"JHFK", "清空采购付款表"},
        {"SXSK", "清空销售收款表"},            {"SPZZ", "清空商品组装单"},
        {"SPCX", "清空商品拆卸单"},            {"LRCH", "清空领料出库单"},
        {"TLRK", "清空退料入库单"},            {"BOM", "清空BOM配料表"},
    };
    return list;
}

bool declared(const QString &table)
{
    Schema::declareAll();
    return Schema::catalog().find(Schema::Scope::AccountSet, table) != nullptr;
}

Outcome clear(db::Connection &c, const QStringList &tables)
{
    Outcome out;
    // Names reach the statements only from the fixed list.
    QStringList chosen;
    for (const Entry &e : entries()) {
        const QString name = QString::fromLatin1(e.table);
        if (!tables.contains(name, Qt::CaseInsensitive))
            continue;
        if (declared(name))
            chosen << name;
        else
            out.notDeclared << name;
    }
    db::Transaction t(c);
    for (const QString &table : chosen) {
        try {
            // Lines go first: nothing cascades from a bill to its lines.
            const QString lines = table + QStringLiteral("_2");
            if (declared(lines))
                c.exec(QStringLiteral("DELETE FROM ") + lines);
            c.exec(QStringLiteral("DELETE FROM ") + table);
        } catch (const db::DbError &e) {
            out.ok = false;
            out.failedTable = table;
            out.reason = e.message();
            return out;   // the transaction rolls everything back
        }
    }
    try {
        t.commit();
    } catch (const db::DbError &e) {
        out.ok = false;
        out.reason = e.message();
    }
    return out;
}

} // namespace DataClearing
