/*
 * Builds the tree of grantable rights as one flat list, from the main-menu table and the button
 * lists held here. entries() walks the top menus and their items and asks controlsOf() for the
 * buttons of each item; controlsOf() picks a list by the item's name, by the bill type behind it
 * or by name sets. A button's key comes from its place in its list and ends up as stored data, so
 * the order inside the lists matters. The button lists and the finished catalogue are kept in
 * static variables and returned or copied from there.
 */
#include "shell/RightsCatalog.h"
#include "core/bill/BillTypes.h"
#include "shell/MainMenuTable.h"

#include <QSet>

namespace RightsCatalog {

namespace {

using Controls = QList<std::pair<QString, QString>>;

// A button's key is its item's key plus its place counted from 1, so btnSh, seventh here, is item
// + 7. Append new buttons at the end: one put in the middle moves the later keys, while rows
// already stored keep the names they were written with.
const Controls &billPage()
{
    static const Controls c{
        {QStringLiteral("btnAdd"), QStringLiteral("新开单")}, {QStringLiteral("btnMod"), QStringLiteral("修改")},
        {QStringLiteral("btnDel"), QStringLiteral("删除")},   {QStringLiteral("btnView"), QStringLiteral("查看")},
        {QStringLiteral("btnExcel"), QStringLiteral("导出")}, {QStringLiteral("btnPrint"), QStringLiteral("打印")},
        {QStringLiteral("btnSh"), QStringLiteral("审核")},    {QStringLiteral("btnNoSh"), QStringLiteral("去审")}};
    return c;
}
const Controls &infoPage()
{
    static const Controls c{
        {QStringLiteral("btnAdd"), QStringLiteral("新增")},   {QStringLiteral("btnMod"), QStringLiteral("修改")},
        {QStringLiteral("btnDel"), QStringLiteral("删除")},   {QStringLiteral("btnView"), QStringLiteral("查看")},
        {QStringLiteral("btnExcel"), QStringLiteral("导出")}, {QStringLiteral("btnPrint"), QStringLiteral("打印")}};
    return c;
}
// Single-row money drafts (advances, bank bills): the master-data buttons, audit and un-audit.
const Controls &singleBillPage()
{
    // Works on a copy of infoPage()'s six buttons, which keep places 1 to 6 here, and gives the
    // two audit buttons 7 and 8. A button added to infoPage() would therefore shift both audit
    // keys.
    static const Controls c = [] {
        Controls all = infoPage();
        all.push_back({QStringLiteral("ToolButton1"), QStringLiteral("审核")});
        all.push_back({QStringLiteral("ToolButton2"), QStringLiteral("去审")});
        return all;
    }();
    return c;
}
// The goods page: its print button imports, and the rebuild, labels and hide box of its own.
const Controls &goodsPage()
{
    // The longest of the lists: nine controls take item + 1 to item + 9, inside the 100 keys that
    // separate two items.
    static const Controls c{
        {QStringLiteral("btnAdd"), QStringLiteral("新增")},     {QStringLiteral("btnMod"), QStringLiteral("修改")},
        {QStringLiteral("btnDel"), QStringLiteral("删除")},     {QStringLiteral("btnView"), QStringLiteral("查看")},
        {QStringLiteral("btnExcel"), QStringLiteral("导出")},   {QStringLiteral("btnPrint"), QStringLiteral("导入")},
        {QStringLiteral("BitBtn1"), QStringLiteral("生成拼音简码")}, {QStringLiteral("BitBtn2"), QStringLiteral("打印条码标签")},
        {QStringLiteral("btnState"), QStringLiteral("不显示已停用商品")}};
    return c;
}
const Controls &classPage()
{
    static const Controls c{
        {QStringLiteral("btnAdd"), QStringLiteral("新建同级")}, {QStringLiteral("btnAddSub"), QStringLiteral("新建下级")},
        {QStringLiteral("btnMod"), QStringLiteral("修改")},     {QStringLiteral("btnDel"), QStringLiteral("删除")}};
    return c;
}
const Controls &reportPage()
{
    static const Controls c{{QStringLiteral("btnView"), QStringLiteral("查看")},
                            {QStringLiteral("btnExcel"), QStringLiteral("导出")},
                            {QStringLiteral("btnPrint"), QStringLiteral("打印")}};
    return c;
}
// The stock view: the report buttons and its repairs.
const Controls &stockViewPage()
{
    // ToolButton1 and ToolButton2 also name the audit buttons of singleBillPage(), so a control
    // name identifies a right only together with its parent item.
    static const Controls c{{QStringLiteral("btnExcel"), QStringLiteral("导出")},
                            {QStringLiteral("btnPrint"), QStringLiteral("打印")},
                            {QStringLiteral("ToolButton1"), QStringLiteral("重算库存")},
                            {QStringLiteral("ToolButton2"), QStringLiteral("修改成本")},
                            {QStringLiteral("ToolButton3"), QStringLiteral("删除")}};
    return c;
}
const Controls &operatorPage()
{
    static const Controls c{
        {QStringLiteral("btnAdd"), QStringLiteral("新建")},       {QStringLiteral("btnMod"), QStringLiteral("修改")},
        {QStringLiteral("btnDel"), QStringLiteral("删除")},       {QStringLiteral("btnSave"), QStringLiteral("保存权限")},
        {QStringLiteral("btnSelectAll"), QStringLiteral("全选")}, {QStringLiteral("btnClean"), QStringLiteral("清选")}};
    return c;
}

// Lower-cases the names because controlsOf() lower-cases the name it looks up; "N30", for example,
// is held as "n30".
QSet<QString> lowerSet(std::initializer_list<const char *> names)
{
    QSet<QString> s;
    for (const char *n : names)
        s.insert(QString::fromLatin1(n).toLower());
    return s;
}

} // namespace

Controls controlsOf(const QString &menuItemName)
{
    static const QSet<QString> infos = lowerSet({"mmCustom", "mmEmp", "mmSpInfo", "mmCkInfo", "mmFeeClass",
                                                 "mmBank", "mmBOM", "mmYsMoney", "mmYfMoney"});
    static const QSet<QString> classes = lowerSet({"mmCustomClass", "mmEmpClass", "mmSpClass"});
    static const QSet<QString> reports = lowerSet(
        {"mmViewStock", "mmInOutDetail", "N30", "mmYsSum", "mmYfSum", "mmYSCount", "mmYfCount", "mmBankDetail",
         "mmBankView", "mmCKDHDetail", "mmCKJHDetail", "mmCKTHDetail", "mmSXDHDetail", "mmSXCHDetail",
         "mmSXTHDetail", "mmLRCHDetail", "mmTLRKDetail", "mmSPRKDetail", "mmSPCKDetail", "mmKCPDDetail",
         "mmCKDBDetail", "mmZZDetail", "mmCXDetail", "mmSRDJDetail", "mmZCDJDetail", "mmSKDetail", "mmFKDetail",
         "mmDaySaleReport", "mmMonthSaleReport", "mmYearSaleReport", "mmCustomSaleReport", "mmSpSaleLR",
         "mmCusSaleLR", "mmEmpSaleLR", "mmCKDHCount", "mmCKJHCount", "mmCKTHCount", "mmSXDHCount", "mmSXCHCount",
         "mmSXTHCount", "mmSPRKCount", "mmSPCKCount", "mmFKDJCount", "mmSKDJCount", "mmLRCHCount",
         "mmTLRKCount"});
    const QString n = menuItemName.toLower();
    // These two come before the sets because their names are in them as well: mmSpInfo would
    // otherwise get the six buttons of infoPage() instead of nine, and mmViewStock the three of
    // reportPage() instead of its five.
    if (n == QLatin1String("mmspinfo"))
        return goodsPage();
    if (n == QLatin1String("mmviewstock"))
        return stockViewPage();
    // A bill type's page: a list with an entry form, or single-row bills kept as drafts.
    for (const BillDef &d : BillTypes::all()) {
        if (d.menuName.toLower() != n)
            continue;
        // A bill type that fits neither test does not end the search: the loop goes on, and the
        // name can still be found in the sets below.
        if (d.form)
            return billPage();
        if (d.lineless && !d.savedAudited)
            return singleBillPage();
    }
    if (infos.contains(n))
        return infoPage();
    if (classes.contains(n))
        return classPage();
    if (reports.contains(n))
        return reportPage();
    if (n == QLatin1String("mmoperman"))
        return operatorPage();
    // An unlisted name gets an empty list, and entries() then adds the item without children.
    return {};
}

// Returns a reference to the one cached list. A later call that rebuilds it replaces the contents
// of that same object, so iterators into it must not be kept across such a call.
const QList<Entry> &entries()
{
    static QList<Entry> all;
    static int types = -1;
    // The number of bill types decides whether the cache is current, since controlsOf() depends on
    // them. A change that leaves the number as it was does not cause a rebuild. The starting value
    // -1 makes the first call build the list.
    if (types == BillTypes::count())
        return all;
    types = BillTypes::count();
    all = [] {
        QList<Entry> out;
        const auto tops = MainMenuTable::topMenus();
        for (const MainMenuTable::Entry &top : tops) {
            const int topKey = top.key;
            // The parent goes in before its children, here and for the items below, which gives
            // the order the header promises.
            out.push_back({topKey, 0, top.name, top.caption, 0});
            for (const auto &item : MainMenuTable::itemsOf(top.name)) {
                if (item.separator || item.name.isEmpty())
                    continue;
                const int itemKey = item.key;
                out.push_back({itemKey, topKey, item.name, item.caption, 1});
                // Numbering starts again for each item: with item key 30200, the first two buttons
                // become 30201 and 30202 and have 30200 as their UpKey.
                int k = 0;
                for (const auto &[name, caption] : controlsOf(item.name))
                    out.push_back({itemKey + (++k), itemKey, name, caption, 0});
            }
        }
        return out;
    }();
    return all;
}

} // namespace RightsCatalog
