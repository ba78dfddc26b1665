#include "shell/MainMenuTable.h"
#include "core/forms/Pictures.h"
#include "shell/MenuPictures.h"

#include <QMenu>
#include <QMenuBar>

namespace MainMenuTable {
namespace {

// One top menu with its items; "-" stands for a separator line.
struct Top {
    const char *name;
    const char *caption;
    QList<QPair<const char *, const char *>> items;
};

const char *const Sep = "-";

QList<Top> topTable()
{
    return {
        {"mmTopSys", "系统管理",
         {{"mmSysSet", "系统全局参数设置"},
          {"mmNetConn", "服务器连接设置"},
          {Sep, ""},
          {"mmOperMan", "系统操作员管理"},
          {"mmModWen", "修改密码提示问题"},
          {"mmModPas", "修改我的登陆密码"},
          {Sep, ""},
          {"mmBackup", "备份当前账套数据"},
          {"mmRest", "恢复旧的账套数据"},
          {"mmReBuildData", "压缩整理当前账套"},
          {"mmSQL", "SQL命令维护工具"},
          {Sep, ""},
          {"mmClean", "系统初始化(清空数据)"},
          {"mmClose", "关闭打开的所有页面"},
          {Sep, ""},
          {"N9", "重启软件"},
          {"mmLock", "锁定系统"},
          {"mmOut", "退出系统"}}},
        {"mmTopBase", "基础资料",
         {{"mmCustomClass", "客户供应商分类"},
          {"mmCustom", "客户供应商管理"},
          {Sep, ""},
          {"mmCustomPrice", "客户销售价格管理"},
          {Sep, ""},
          {"mmEmpClass", "部门分类管理"},
          {"mmEmp", "公司职员管理"},
          {Sep, ""},
          {"mmSpClass", "货品分类管理"},
          {"mmPinPai", "货品品牌管理"},
          {"mmkg", "货品规格管理"},
          {"mmDW", "计量单位管理"},
          {"mmColor", "货品颜色管理"},
          {"mmSpInfo", "货品资料管理"},
          {Sep, ""},
          {"mmCkInfo", "存货仓库管理"},
          {"mmFeeClass", "费用项目管理"},
          {"mmBank", "资金帐户管理"},
          {"mmMoneyType", "结算方式管理"}}},
        {"mmTopTrade", "进销管理",
         {{"mmCKDH", "采购订货单管理"},
          {"mmCKJH", "采购入库单管理"},
          {"mmCKTH", "采购退货单管理"},
          {Sep, ""},
          {"mmSXDH", "销售订货单管理"},
          {"mmSXCH", "销售出库单管理"},
          {"mmSXTH", "销售退货单管理"}}},
        {"mmTopStock", "仓库管理",
         {{"mmInOutType", "出入库类型设置"},
          {Sep, ""},
          {"mmRKDJ", "其它入库单据管理"},
          {"mmCKDJ", "其它出库单据管理"},
          {"mmCKDB", "仓库调拨单据管理"},
          {"mmKCPD", "仓库盘点单据管理"},
          {Sep, ""},
          {"mmViewStock", "查看商品库存状况"},
          {"mmInOutDetail", "商品库存明细报表"},
          {"N30", "商品进出存汇总表"}}},
        {"mmTopMake", "生产管理",
         {{"mmBOM", "产品BOM配料管理"},
          {"mmLRCH", "领料出库单据管理"},
          {"mmTLRK", "退料入库单据管理"},
          {"mmZZ", "货品生产组装管理"},
          {"mmCX", "货品拆卸单据管理"}}},
        {"mmTopMoney", "财务管理",
         {{"mmYsMoney", "期初应收款管理"},
          {"mmYfMoney", "期初应付款管理"},
          {Sep, ""},
          {"mmYs", "预收款单据管理"},
          {"mmYf", "预付款单据管理"},
          {Sep, ""},
          {"mmSXSK", "销售收款单据管理"},
          {"mmCKFK", "采购付款单据管理"},
          {Sep, ""},
          {"mmZCDJ", "日常费用支出管理"},
          {"mmSRDJ", "日常费用收入管理"},
          {Sep, ""},
          {"mmInBank", "银行存款记录管理"},
          {"mmOutBank", "银行取款记录管理"},
          {"mmTrunBank", "银行转账记录管理"},
          {Sep, ""},
          {"mmYsSum", "应收客户账款总帐"},
          {"mmYfSum", "应付供应商账款总帐"},
          {"mmYSCount", "应收客户账款对账单"},
          {"mmYfCount", "应付供应商账款对账单"},
          {Sep, ""},
          {"mmBankDetail", "资金帐户收支明细表"},
          {"mmBankView", "资金帐户余额表查询"}}},
        {"mmTopDetail", "明细报表",
         {{"mmCKDHDetail", "采购订单明细报表"},
          {"mmCKJHDetail", "采购入库明细报表"},
          {"mmCKTHDetail", "采购退货明细报表"},
          {Sep, ""},
          {"mmSXDHDetail", "销售订单明细报表"},
          {"mmSXCHDetail", "销售出库明细报表"},
          {"mmSXTHDetail", "销售退货明细报表"},
          {Sep, ""},
          {"mmLRCHDetail", "领料出库明细报表"},
          {"mmTLRKDetail", "退料入库明细报表"},
          {"mmSPRKDetail", "其它入库明细报表"},
          {"mmSPCKDetail", "其它出库明细报表"},
          {"mmKCPDDetail", "库存盘点明细报表"},
          {"mmCKDBDetail", "仓库调拨明细报表"},
          {"mmZZDetail", "货品组装明细报表"},
          {"mmCXDetail", "货品拆卸明细报表"},
          {Sep, ""},
          {"mmSRDJDetail", "日常收入单明细报表"},
          {"mmZCDJDetail", "日常支出单明细报表"},
          {"mmSKDetail", "销售收款单明细报表"},
          {"mmFKDetail", "采购付款单明细报表"}}},
        {"mmTopCount", "统计报表",
         {{"mmDaySaleReport", "每日销售状况报表"},
          {"mmMonthSaleReport", "月度销售状况报表"},
          {"mmYearSaleReport", "年终销售状况报表"},
          {"mmCustomSaleReport", "客户销售排行榜"},
          {Sep, ""},
          {"mmSpSaleLR", "货品利润统计报表"},
          {"mmCusSaleLR", "客户利润统计报表"},
          {"mmEmpSaleLR", "职员销售业绩统计"},
          {Sep, ""},
          {"mmCKDHCount", "采购订单统计报表"},
          {"mmCKJHCount", "采购入库统计报表"},
          {"mmCKTHCount", "采购退货统计报表"},
          {Sep, ""},
          {"mmSXDHCount", "销售订单统计报表"},
          {"mmSXCHCount", "销售出库统计报表"},
          {"mmSXTHCount", "销售退货统计报表"},
          {Sep, ""},
          {"mmSPRKCount", "其它入库统计报表"},
          {"mmSPCKCount", "其它出库统计报表"},
          {Sep, ""},
          {"mmFKDJCount", "采购付款统计报表"},
          {"mmSKDJCount", "销售收款统计报表"},
          {Sep, ""},
          {"mmLRCHCount", "领料出库统计报表"},
          {"mmTLRKCount", "退料入库统计报表"}}},
        {"mmTopHelp", "系统帮助",
         {{"N40", "操作手册"},
          {Sep, ""},
          {"N65", "关于..."}}},
    };
}

QList<Entry> makeEntries()
{
    QList<Entry> out;
    for (const Top &t : topTable()) {
        out.append({QString::fromUtf8(t.name), QString::fromUtf8(t.caption), QString(), false});
        for (const auto &[name, caption] : t.items) {
            if (qstrcmp(name, Sep) == 0)
                out.append({QString(), QString(), QString::fromUtf8(t.name), true});
            else
                out.append({QString::fromUtf8(name), QString::fromUtf8(caption),
                            QString::fromUtf8(t.name), false});
        }
    }
    return out;
}

// Captions carry no '&', but escape anyway so a caption never turns into an access key.
QString plainText(const QString &caption)
{
    QString s = caption;
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

const QList<Entry> &entries()
{
    static const QList<Entry> all = makeEntries();
    return all;
}

QList<Entry> topMenus()
{
    QList<Entry> out;
    for (const Entry &e : entries())
        if (e.parent.isEmpty())
            out.append(e);
    return out;
}

QList<Entry> itemsOf(const QString &topMenuName)
{
    QList<Entry> out;
    for (const Entry &e : entries())
        if (e.parent == topMenuName)
            out.append(e);
    return out;
}

QMenuBar *buildMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const Entry &top : topMenus()) {
        auto *menu = new QMenu(plainText(top.caption), bar);
        menu->setObjectName(top.name);
        for (const Entry &item : itemsOf(top.name)) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            auto *action = new QAction(plainText(item.caption), menu);
            action->setObjectName(item.name);
            action->setIcon(Pictures::themed(menuPicture(item.name)));
            menu->addAction(action);
        }
        bar->addMenu(menu);
    }
    return bar;
}

} // namespace MainMenuTable
