/*
 * Describes the customer and supplier page to its base: the constructor fills a MasterPage with
 * columns, delete checks, dependent tables, the category link and two dialogs, then calls setPage
 * and setSearchFields. It runs no query itself. The tables in usedBy stand against a delete, while
 * those in dependents go with the partner.
 */
#include "basicdata/TfrmZlCustom.h"
#include "basicdata/TfrmExcelImport.h"
#include "basicdata/TfrmEditCustom.h"
#include "core/data/Tdm.h"

TfrmZlCustom::TfrmZlCustom(QWidget *parent) : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlCustom"));
    setWindowTitle(QStringLiteral("客户供应商资料管理"));
    MasterPage p;
    p.menuName = QStringLiteral("mmCustom");
    p.pleaseWait = true;
    p.dataSet = dm ? &dm->dsQryZlCustom : nullptr;
    p.table = QStringLiteral("ZlCustom");
    p.keyField = QStringLiteral("CusCode");
    const char *const columns[][2] = {
        {"CusCode", "编码"},        {"CusName", "名称"},          {"CusMan", "联系人"},     {"CusAddr", "联系地址"},
        {"CusPhone", "联系电话"},   {"CusEmail", "电子邮箱"},     {"CusUrl", "网站地址"},   {"CusFax", "传真号码"},
        {"CusNote", "备注"},        {"CusBank", "开户行"},        {"CusAccNo", "银行账号"}, {"CusTaxNo", "税号"},
        {"CusType", ""},            {"CusState", "状态"},         {"InputDate", "录入时间"},
        {"LastModDate", "最后修改时间"}, {"OperMan", "操作员"},   {"YsMoney", "预收款余额"},
        {"YfMoney", "预付款余额"},  {"CusPrice", "商品折扣"},     {"ClassID", "所属类别"},  {"IMCode", "拼音简码"}};
    for (const auto &c : columns) {
        // The field names are plain ASCII, so Latin-1 decoding is enough; the Chinese titles must
        // be decoded as UTF-8 or they would come out garbled.
        DBGridColumn col{QString::fromLatin1(c[0]), QString::fromUtf8(c[1])};
        // Both fields stay in the column list but hidden, so CusType needs no title. CusCode
        // differs from both names and is shown.
        col.Visible = col.FieldName != QLatin1String("CusType") && col.FieldName != QLatin1String("ClassID");
        p.columns.push_back(col);
    }
    p.orderBy = QStringLiteral(" ORDER BY CusCode ASC");
    p.noRowMessage = QStringLiteral("当前没有往来单位记录。");
    // Bills, orders, receipts, payments, opening balances and advance bills keep a partner;
    // its advance balances alone do not.
    for (const char *bill : {"CKJH", "CKTH", "SXCH", "SXTH", "JHFK", "SXSK", "CKJHD", "SXCHD", "ZlInitMoney"})
        p.usedBy.push_back({QString::fromLatin1(bill), QStringLiteral("UnitCode")});
    // This table holds the partner in CusCode, not UnitCode, so it cannot join the loop above.
    p.usedBy.push_back({QStringLiteral("YSYFMoney"), QStringLiteral("CusCode")});
    p.usedMessage = QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。");
    p.deleteQuestion = QStringLiteral("是否真的要删除当前选中的往来单位信息。");
    // Price rows are only remembered data about the partner: listed here and not in usedBy, they
    // do not block its delete.
    p.dependents = {{QStringLiteral("LastPrice"), QStringLiteral("CusCode")},
                    {QStringLiteral("CustomPrice"), QStringLiteral("CusCode")}};
    p.classTable = QStringLiteral("ZlCustomClass");
    p.classColumn = QStringLiteral("ClassID");
    p.pinyinNameColumn = QStringLiteral("CusName");
    p.importButton = true;
    // exec returns only when the dialog is closed, so the dialog can live on the stack.
    p.import = [](QWidget *parent) {
        TfrmExcelToCustom dlg(parent);
        dlg.exec();
    };
    p.dialog = [](QWidget *parent) { return new TfrmEditCustom(parent); };
    setPage(p);
    // These captions are separate from the grid titles: CusName is 名称 there and 单位名称 here, so a
    // renaming has to be made in both places.
    setSearchFields({{QStringLiteral("CusCode"), QStringLiteral("编码")},
                     {QStringLiteral("CusName"), QStringLiteral("单位名称")},
                     {QStringLiteral("CusMan"), QStringLiteral("负责人")},
                     {QStringLiteral("CusAddr"), QStringLiteral("联系地址")},
                     {QStringLiteral("CusPhone"), QStringLiteral("联系电话")},
                     {QStringLiteral("CusEmail"), QStringLiteral("电子邮箱")},
                     {QStringLiteral("CusUrl"), QStringLiteral("单位网址")},
                     {QStringLiteral("CusFax"), QStringLiteral("传真号码")},
                     {QStringLiteral("CusBank"), QStringLiteral("开户行")},
                     {QStringLiteral("CusAccNo"), QStringLiteral("帐号")},
                     {QStringLiteral("CusTaxNo"), QStringLiteral("税号")},
                     {QStringLiteral("CusState"), QStringLiteral("状态")},
                     {QStringLiteral("IMCode"), QStringLiteral("拼音简码")}});
}
