/*
 * Checks the menu bar a real TfrmMain builds against a table written by hand in menu order. Both
 * sides are flattened into lists of strings, one per top menu, separator and item, so that a
 * difference shows as a text mismatch at a numbered position. Items brought in by the bill type
 * registry are left out of the actual side, because the table does not hold them. The second test
 * walks the same table and asks the window for each item by name, so one edit of the table serves
 * both tests.
 */
#include "core/bill/BillTypes.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

// The main menu as the users know it, written out on its own: a row with an empty name opens a
// top menu (its caption), "-" is a separator line, any other row is an item (rights name, caption).
struct Row {
    // Compared with the action's objectName(), letter case included, in the position test.
    const char *name;
    const char *caption;
};
// The order counts: an item belongs to the nearest top row above it, so moving a row past such a
// row also changes the menu it is expected in. The first row has to open a top menu, or the rows
// after it would get an empty top caption.
const Row Expected[] = {
    {"", "系统管理"},
    {"mmSysSet", "系统全局参数设置"},
    {"mmNetConn", "服务器连接设置"},
    {"-", ""},
    {"mmOperMan", "系统操作员管理"},
    {"mmModWen", "修改密码提示问题"},
    {"mmModPas", "修改我的登陆密码"},
    {"-", ""},
    {"mmBackup", "备份当前账套数据"},
    {"mmRest", "恢复旧的账套数据"},
    {"mmReBuildData", "压缩整理当前账套"},
    {"mmSQL", "SQL命令维护工具"},
    {"-", ""},
    {"mmClean", "系统初始化(清空数据)"},
    {"mmClose", "关闭打开的所有页面"},
    {"-", ""},
    {"N9", "重启软件"},
    {"mmLock", "锁定系统"},
    {"mmOut", "退出系统"},
    {"", "基础资料"},
    {"mmCustomClass", "客户供应商分类"},
    {"mmCustom", "客户供应商管理"},
    {"-", ""},
    {"mmCustomPrice", "客户销售价格管理"},
    {"-", ""},
    {"mmEmpClass", "部门分类管理"},
    {"mmEmp", "公司职员管理"},
    {"-", ""},
    {"mmSpClass", "货品分类管理"},
    {"mmPinPai", "货品品牌管理"},
    {"mmkg", "货品规格管理"},
    {"mmDW", "计量单位管理"},
    {"mmColor", "货品颜色管理"},
    {"mmSpInfo", "货品资料管理"},
    {"-", ""},
    {"mmCkInfo", "存货仓库管理"},
    {"mmFeeClass", "费用项目管理"},
    {"mmBank", "资金帐户管理"},
    {"mmMoneyType", "结算方式管理"},
    {"", "进销管理"},
    {"mmCKDH", "采购订货单管理"},
    {"mmCKJH", "采购入库单管理"},
    {"mmCKTH", "采购退货单管理"},
    {"-", ""},
    {"mmSXDH", "销售订货单管理"},
    {"mmSXCH", "销售出库单管理"},
    {"mmSXTH", "销售退货单管理"},
    {"", "仓库管理"},
    {"mmInOutType", "出入库类型设置"},
    {"-", ""},
    {"mmRKDJ", "其它入库单据管理"},
    {"mmCKDJ", "其它出库单据管理"},
    {"mmCKDB", "仓库调拨单据管理"},
    {"mmKCPD", "仓库盘点单据管理"},
    {"-", ""},
    {"mmViewStock", "查看商品库存状况"},
    {"mmInOutDetail", "商品库存明细报表"},
    {"N30", "商品进出存汇总表"},
    {"", "生产管理"},
    {"mmBOM", "产品BOM配料管理"},
    {"mmLRCH", "领料出库单据管理"},
    {"mmTLRK", "退料入库单据管理"},
    {"mmZZ", "货品生产组装管理"},
    {"mmCX", "货品拆卸单据管理"},
    {"", "财务管理"},
    {"mmYsMoney", "期初应收款管理"},
    {"mmYfMoney", "期初应付款管理"},
    {"-", ""},
    {"mmYs", "预收款单据管理"},
    {"mmYf", "预付款单据管理"},
    {"-", ""},
    {"mmSXSK", "销售收款单据管理"},
    {"mmCKFK", "采购付款单据管理"},
    {"-", ""},
    {"mmZCDJ", "日常费用支出管理"},
    {"mmSRDJ", "日常费用收入管理"},
    {"-", ""},
    {"mmInBank", "银行存款记录管理"},
    {"mmOutBank", "银行取款记录管理"},
    {"mmTrunBank", "银行转账记录管理"},
    {"-", ""},
    {"mmYsSum", "应收客户账款总帐"},
    {"mmYfSum", "应付供应商账款总帐"},
    {"mmYSCount", "应收客户账款对账单"},
    {"mmYfCount", "应付供应商账款对账单"},
    {"-", ""},
    {"mmBankDetail", "资金帐户收支明细表"},
    {"mmBankView", "资金帐户余额表查询"},
    {"", "明细报表"},
    {"mmCKDHDetail", "采购订单明细报表"},
    {"mmCKJHDetail", "采购入库明细报表"},
    {"mmCKTHDetail", "采购退货明细报表"},
    {"-", ""},
    {"mmSXDHDetail", "销售订单明细报表"},
    {"mmSXCHDetail", "销售出库明细报表"},
    {"mmSXTHDetail", "销售退货明细报表"},
    {"-", ""},
    {"mmLRCHDetail", "领料出库明细报表"},
    {"mmTLRKDetail", "退料入库明细报表"},
    {"mmSPRKDetail", "其它入库明细报表"},
    {"mmSPCKDetail", "其它出库明细报表"},
    {"mmKCPDDetail", "库存盘点明细报表"},
    {"mmCKDBDetail", "仓库调拨明细报表"},
    {"mmZZDetail", "货品组装明细报表"},
    {"mmCXDetail", "货品拆卸明细报表"},
    {"-", ""},
    {"mmSRDJDetail", "日常收入单明细报表"},
    {"mmZCDJDetail", "日常支出单明细报表"},
    {"mmSKDetail", "销售收款单明细报表"},
    {"mmFKDetail", "采购付款单明细报表"},
    {"", "统计报表"},
    {"mmDaySaleReport", "每日销售状况报表"},
    {"mmMonthSaleReport", "月度销售状况报表"},
    {"mmYearSaleReport", "年终销售状况报表"},
    {"mmCustomSaleReport", "客户销售排行榜"},
    {"-", ""},
    {"mmSpSaleLR", "货品利润统计报表"},
    {"mmCusSaleLR", "客户利润统计报表"},
    {"mmEmpSaleLR", "职员销售业绩统计"},
    {"-", ""},
    {"mmCKDHCount", "采购订单统计报表"},
    {"mmCKJHCount", "采购入库统计报表"},
    {"mmCKTHCount", "采购退货统计报表"},
    {"-", ""},
    {"mmSXDHCount", "销售订单统计报表"},
    {"mmSXCHCount", "销售出库统计报表"},
    {"mmSXTHCount", "销售退货统计报表"},
    {"-", ""},
    {"mmSPRKCount", "其它入库统计报表"},
    {"mmSPCKCount", "其它出库统计报表"},
    {"-", ""},
    {"mmFKDJCount", "采购付款统计报表"},
    {"mmSKDJCount", "销售收款统计报表"},
    {"-", ""},
    {"mmLRCHCount", "领料出库统计报表"},
    {"mmTLRKCount", "退料入库统计报表"},
    {"", "系统帮助"},
    {"N40", "操作手册"},
    {"-", ""},
    {"N65", "关于..."},
};

class MainMenuTest : public AccountSetTest {};

// An item becomes "name|caption|top", for example "mmBank|资金帐户管理|基础资料", so one string comparison
// covers all three and the position as well.
TEST_F(MainMenuTest, EveryItemHasItsRightsNameCaptionAndTopMenu)
{
    TfrmMain w;
    QMenuBar *bar = w.MainMenu();
    ASSERT_NE(bar, nullptr);

    // The items bill types add by their descriptions; the registry's tests check those.
    QStringList addedItems;
    // A bill type without a top menu in its description adds no item, so its name is not
    // collected.
    for (const BillDef &d : BillTypes::all())
        if (!d.menu.top.isEmpty())
            addedItems << d.menuName;
    QStringList seen;   // one line per top menu, item and separator, in menu order
    for (QAction *topAction : bar->actions()) {
        QMenu *top = topAction->menu();
        // Fatal, because the next lines read the title and the actions through this pointer.
        ASSERT_NE(top, nullptr) << "a menu-bar entry without a menu";
        EXPECT_TRUE(topAction->isEnabled());
        seen << QStringLiteral("TOP|") + top->title();
        for (QAction *a : top->actions()) {
            // Tested before the name filter, so separators are recorded wherever they come from.
            // The top title in the line shows a separator that slipped into another menu.
            if (a->isSeparator()) {
                seen << QStringLiteral("SEP|") + top->title();
                continue;
            }
            // A skipped item leaves no line at all, which keeps the later positions in step with
            // the table.
            if (addedItems.contains(a->objectName()))
                continue;   // the test build's own bill types (tests/shell/TestStockOut.cpp)
            // The walk goes one level deep, so items inside a submenu would go unnoticed; none may
            // have one.
            EXPECT_EQ(a->menu(), nullptr) << a->objectName().toStdString();
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
            seen << a->objectName() + QLatin1Char('|') + a->text() + QLatin1Char('|') + top->title();
        }
    }

    QStringList expected;
    QString topCaption;
    for (const Row &r : Expected) {
        const QString name = QString::fromUtf8(r.name), caption = QString::fromUtf8(r.caption);
        // The caption stays in force for the rows below until the next top row replaces it.
        if (name.isEmpty()) {
            topCaption = caption;
            expected << QStringLiteral("TOP|") + caption;
        } else if (name == QLatin1String("-")) {
            expected << QStringLiteral("SEP|") + topCaption;
        } else {
            expected << name + QLatin1Char('|') + caption + QLatin1Char('|') + topCaption;
        }
    }
    // Fatal, since the loop indexes seen by the length of expected and would run past the end of a
    // shorter list.
    ASSERT_EQ(seen.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(seen[i], expected[i]) << "menu position " << i;
}

TEST_F(MainMenuTest, ItemsAreFoundByRightsNameWhateverTheCase)
{
    TfrmMain w;
    QSet<QString> names;
    for (const Row &r : Expected) {
        const QString name = QString::fromUtf8(r.name);
        if (name.isEmpty() || name == QLatin1String("-"))
            continue;
        // Names that differ only in case, such as "mmYs" and "mmYS", would be one and the same to
        // a lookup that ignores case, so the set holds them in upper case.
        EXPECT_FALSE(names.contains(name.toUpper())) << "two items named " << name.toStdString();
        names.insert(name.toUpper());
        // "mmBOM" is asked for as "mmbom", and the action found must still carry the spelling of
        // the table.
        QAction *a = w.menuItem(name.toLower());
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->objectName(), name);
    }
    // An unknown name gives null and not some near match.
    EXPECT_EQ(w.menuItem(QStringLiteral("mmNoSuchItem")), nullptr);
}

} // namespace
