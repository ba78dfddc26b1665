/*
 * Keeps the main menu as one literal table, flattens it into a list of entries and builds the Qt
 * menu bar from that list. Top menus and their items become entries in reading order, then bill
 * types that describe a menu place of their own are inserted among them. The list is cached and
 * made again when the number of bill types changes. The lookups and the menu bar read that same
 * list, so they agree on names, order and keys. The actions built here carry a name, a caption and
 * an icon; nothing is connected to them yet.
 */
#include "shell/MainMenuTable.h"
#include "core/bill/BillTypes.h"
#include "core/forms/Pictures.h"
#include "shell/MenuPictures.h"

#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace MainMenuTable {
namespace {

// One top menu with its items; "-" stands for a separator line.
// Each item carries its rights key (ZlFunModule.MainKey, stored in every operator's rows):
// fixed once given, so an item put anywhere never renumbers another. A top menu's key is
// small; its items' keys are top * 10000 + n * 100, their controls the item's key + 1, 2, ...
struct Item {
    const char *name;
    const char *caption;
    // Unique among the real items; separators carry 0. The fourth item of top menu 3 has 3 * 10000
    // + 4 * 100 = 30400, and separators are not counted in n. The step of 100 leaves 99 keys for
    // the item's controls.
    int key;
};
struct Top {
    const char *name;
    const char *caption;
    int key;
    // In display order. Moving a line moves the item on screen but must leave its key as it is.
    QList<Item> items;
};

// Compared by content in makeEntries, so no real item may be named "-".
const char *const Sep = "-";

// Builds the table anew on each call, which is why callers go through the cached entries(). The
// captions are narrow literals decoded later with fromUtf8, so this source has to stay UTF-8.
QList<Top> topTable()
{
    return {
        {"mmTopSys", "系统管理", 1,
         {{"mmSysSet", "系统全局参数设置", 10100},
          {"mmNetConn", "服务器连接设置", 10200},
          {Sep, "", 0},
          {"mmOperMan", "系统操作员管理", 10300},
          {"mmModWen", "修改密码提示问题", 10400},
          {"mmModPas", "修改我的登陆密码", 10500},
          {Sep, "", 0},
          {"mmBackup", "备份当前账套数据", 10600},
          {"mmRest", "恢复旧的账套数据", 10700},
          {"mmReBuildData", "压缩整理当前账套", 10800},
          {"mmSQL", "SQL命令维护工具", 10900},
          {Sep, "", 0},
          {"mmClean", "系统初始化(清空数据)", 11000},
          {"mmClose", "关闭打开的所有页面", 11100},
          {Sep, "", 0},
          {"N9", "重启软件", 11200},
          {"mmLock", "锁定系统", 11300},
          {"mmOut", "退出系统", 11400}}},
        {"mmTopBase", "基础资料", 2,
         {{"mmCustomClass", "客户供应商分类", 20100},
          {"mmCustom", "客户供应商管理", 20200},
          {Sep, "", 0},
          {"mmCustomPrice", "客户销售价格管理", 20300},
          {Sep, "", 0},
          {"mmEmpClass", "部门分类管理", 20400},
          {"mmEmp", "公司职员管理", 20500},
          {Sep, "", 0},
          {"mmSpClass", "货品分类管理", 20600},
          {"mmPinPai", "货品品牌管理", 20700},
          {"mmkg", "货品规格管理", 20800},
          {"mmDW", "计量单位管理", 20900},
          {"mmColor", "货品颜色管理", 21000},
          {"mmSpInfo", "货品资料管理", 21100},
          {Sep, "", 0},
          {"mmCkInfo", "存货仓库管理", 21200},
          {"mmFeeClass", "费用项目管理", 21300},
          {"mmBank", "资金帐户管理", 21400},
          {"mmMoneyType", "结算方式管理", 21500}}},
        {"mmTopTrade", "进销管理", 3,
         {{"mmCKDH", "采购订货单管理", 30100},
          {"mmCKJH", "采购入库单管理", 30200},
          {"mmCKTH", "采购退货单管理", 30300},
          {Sep, "", 0},
          {"mmSXDH", "销售订货单管理", 30400},
          {"mmSXCH", "销售出库单管理", 30500},
          {"mmSXTH", "销售退货单管理", 30600}}},
        {"mmTopStock", "仓库管理", 4,
         {{"mmInOutType", "出入库类型设置", 40100},
          {Sep, "", 0},
          {"mmRKDJ", "其它入库单据管理", 40200},
          {"mmCKDJ", "其它出库单据管理", 40300},
          {"mmCKDB", "仓库调拨单据管理", 40400},
          {"mmKCPD", "仓库盘点单据管理", 40500},
          {Sep, "", 0},
          {"mmViewStock", "查看商品库存状况", 40600},
          {"mmInOutDetail", "商品库存明细报表", 40700},
          {"N30", "商品进出存汇总表", 40800}}},
        {"mmTopMake", "生产管理", 5,
         {{"mmBOM", "产品BOM配料管理", 50100},
          {"mmLRCH", "领料出库单据管理", 50200},
          {"mmTLRK", "退料入库单据管理", 50300},
          {"mmZZ", "货品生产组装管理", 50400},
          {"mmCX", "货品拆卸单据管理", 50500}}},
        {"mmTopMoney", "财务管理", 6,
         {{"mmYsMoney", "期初应收款管理", 60100},
          {"mmYfMoney", "期初应付款管理", 60200},
          {Sep, "", 0},
          {"mmYs", "预收款单据管理", 60300},
          {"mmYf", "预付款单据管理", 60400},
          {Sep, "", 0},
          {"mmSXSK", "销售收款单据管理", 60500},
          {"mmCKFK", "采购付款单据管理", 60600},
          {Sep, "", 0},
          {"mmZCDJ", "日常费用支出管理", 60700},
          {"mmSRDJ", "日常费用收入管理", 60800},
          {Sep, "", 0},
          {"mmInBank", "银行存款记录管理", 60900},
          {"mmOutBank", "银行取款记录管理", 61000},
          {"mmTrunBank", "银行转账记录管理", 61100},
          {Sep, "", 0},
          {"mmYsSum", "应收客户账款总帐", 61200},
          {"mmYfSum", "应付供应商账款总帐", 61300},
          {"mmYSCount", "应收客户账款对账单", 61400},
          {"mmYfCount", "应付供应商账款对账单", 61500},
          {Sep, "", 0},
          {"mmBankDetail", "资金帐户收支明细表", 61600},
          {"mmBankView", "资金帐户余额表查询", 61700}}},
        {"mmTopDetail", "明细报表", 7,
         {{"mmCKDHDetail", "采购订单明细报表", 70100},
          {"mmCKJHDetail", "采购入库明细报表", 70200},
          {"mmCKTHDetail", "采购退货明细报表", 70300},
          {Sep, "", 0},
          {"mmSXDHDetail", "销售订单明细报表", 70400},
          {"mmSXCHDetail", "销售出库明细报表", 70500},
          {"mmSXTHDetail", "销售退货明细报表", 70600},
          {Sep, "", 0},
          {"mmLRCHDetail", "领料出库明细报表", 70700},
          {"mmTLRKDetail", "退料入库明细报表", 70800},
          {"mmSPRKDetail", "其它入库明细报表", 70900},
          {"mmSPCKDetail", "其它出库明细报表", 71000},
          {"mmKCPDDetail", "库存盘点明细报表", 71100},
          {"mmCKDBDetail", "仓库调拨明细报表", 71200},
          {"mmZZDetail", "货品组装明细报表", 71300},
          {"mmCXDetail", "货品拆卸明细报表", 71400},
          {Sep, "", 0},
          {"mmSRDJDetail", "日常收入单明细报表", 71500},
          {"mmZCDJDetail", "日常支出单明细报表", 71600},
          {"mmSKDetail", "销售收款单明细报表", 71700},
          {"mmFKDetail", "采购付款单明细报表", 71800}}},
        {"mmTopCount", "统计报表", 8,
         {{"mmDaySaleReport", "每日销售状况报表", 80100},
          {"mmMonthSaleReport", "月度销售状况报表", 80200},
          {"mmYearSaleReport", "年终销售状况报表", 80300},
          {"mmCustomSaleReport", "客户销售排行榜", 80400},
          {Sep, "", 0},
          {"mmSpSaleLR", "货品利润统计报表", 80500},
          {"mmCusSaleLR", "客户利润统计报表", 80600},
          {"mmEmpSaleLR", "职员销售业绩统计", 80700},
          {Sep, "", 0},
          {"mmCKDHCount", "采购订单统计报表", 80800},
          {"mmCKJHCount", "采购入库统计报表", 80900},
          {"mmCKTHCount", "采购退货统计报表", 81000},
          {Sep, "", 0},
          {"mmSXDHCount", "销售订单统计报表", 81100},
          {"mmSXCHCount", "销售出库统计报表", 81200},
          {"mmSXTHCount", "销售退货统计报表", 81300},
          {Sep, "", 0},
          {"mmSPRKCount", "其它入库统计报表", 81400},
          {"mmSPCKCount", "其它出库统计报表", 81500},
          {Sep, "", 0},
          {"mmFKDJCount", "采购付款统计报表", 81600},
          {"mmSKDJCount", "销售收款统计报表", 81700},
          {Sep, "", 0},
          {"mmLRCHCount", "领料出库统计报表", 81800},
          {"mmTLRKCount", "退料入库统计报表", 81900}}},
        {"mmTopHelp", "系统帮助", 9,
         {{"N40", "操作手册", 90100},
          {Sep, "", 0},
          {"N65", "关于...", 90200}}},
    };
}

// Two passes: the table first, then the bill types, because a bill type finds its place by
// searching the entries already in the list.
QList<Entry> makeEntries()
{
    QList<Entry> out;
    for (const Top &t : topTable()) {
        // The empty parent is what marks a top menu; topMenus() tests nothing else.
        out.append({QString::fromUtf8(t.name), QString::fromUtf8(t.caption), QString(), false, t.key});
        for (const Item &i : t.items) {
            // A separator still gets its top menu as parent. Without it, topMenus() would take it
            // for a top menu and itemsOf() would lose it.
            if (qstrcmp(i.name, Sep) == 0)
                out.append({QString(), QString(), QString::fromUtf8(t.name), true, 0});
            else
                out.append({QString::fromUtf8(i.name), QString::fromUtf8(i.caption),
                            QString::fromUtf8(t.name), false, i.key});
        }
    }
    // Bill types the table does not list join their top menu where their description says.
    for (const BillDef &d : BillTypes::all()) {
        // An empty caption or a key of 0 or less keeps a bill type out of the menu. A name that is
        // already listed keeps its existing entry, so no item appears twice; the comparison is
        // case-sensitive.
        if (d.menu.caption.isEmpty() || d.menu.key <= 0 || std::any_of(out.begin(), out.end(), [&](const Entry &e) { return e.name == d.menuName; }))
            continue;
        // Stays -1 when no entry belongs to the named top menu; the bill type is then left out.
        int at = -1;
        // With top mmTopSys and no "after", the top menu is entry 0 and its 18 lines are entries 1
        // to 18, so the result is 19, just before mmTopBase. With "after" mmBackup, which is entry
        // 8, the result is 9, just before mmRest.
        for (int i = 0; i < out.size(); ++i) {
            if (out[i].name == d.menu.top || out[i].parent == d.menu.top)
                at = i + 1;   // the top menu's end
            // The anchor counts only inside the requested top menu; one that is elsewhere or
            // absent leaves the item at the menu's end. An earlier inserted bill type can be the
            // anchor too. Of two types naming the same anchor, the later one lands directly behind
            // it, ahead of the earlier one.
            if (!d.menu.after.isEmpty() && out[i].name == d.menu.after && out[i].parent == d.menu.top) {
                at = i + 1;
                break;
            }
        }
        if (at >= 0)
            out.insert(at, {d.menuName, d.menu.caption, d.menu.top, false, d.menu.key});
    }
    return out;
}

// Captions carry no '&', but escape anyway so a caption never turns into an access key.
QString plainText(const QString &caption)
{
    // Works on a copy because replace() changes the string in place. "A&B" becomes "A&&B", which
    // Qt shows as "A&B".
    QString s = caption;
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The reference is to the cached list itself, whose contents are replaced on a rebuild. Don't
// register bill types while walking it.
const QList<Entry> &entries()
{
    static QList<Entry> all;
    // -1 matches no count, so the first call builds the list even when there are no bill types.
    static int types = -1;
    if (types != BillTypes::count()) {
        all = makeEntries();
        types = BillTypes::count();
    }
    return all;
}

// Returns copies, so the result stays usable after the cache is rebuilt.
QList<Entry> topMenus()
{
    QList<Entry> out;
    for (const Entry &e : entries())
        if (e.parent.isEmpty())
            out.append(e);
    return out;
}

// An unknown name gives an empty list. An empty name would match the top menus themselves, since
// their parent is empty.
QList<Entry> itemsOf(const QString &topMenuName)
{
    QList<Entry> out;
    for (const Entry &e : entries())
        if (e.parent == topMenuName)
            out.append(e);
    return out;
}

// A snapshot of the entries at the time of the call: bill types registered afterwards need a new
// menu bar. With a null parent the caller owns the bar.
QMenuBar *buildMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const Entry &top : topMenus()) {
        // The bar is given as parent because addMenu() does not take ownership of a menu.
        auto *menu = new QMenu(plainText(top.caption), bar);
        menu->setObjectName(top.name);
        for (const Entry &item : itemsOf(top.name)) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            // Likewise addAction() leaves ownership alone, so the menu must be the action's parent
            // to free it.
            auto *action = new QAction(plainText(item.caption), menu);
            // The object name is the untranslated item name, the same string the commands are
            // bound under.
            action->setObjectName(item.name);
            action->setIcon(Pictures::themed(menuPicture(item.name)));
            menu->addAction(action);
        }
        bar->addMenu(menu);
    }
    return bar;
}

} // namespace MainMenuTable
