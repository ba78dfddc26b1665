/*
 * Describes the employee page to its base through one MasterPage and a list of search fields, much
 * as the partner page does. The main difference is the delete check: six bill tables are searched
 * by the employee's name and not by the key, EmpCode. No dependent tables are named.
 */
#include "basicdata/TfrmZlEmployee.h"
#include "basicdata/TfrmExcelImport.h"
#include "basicdata/TfrmEditEmployee.h"
#include "core/data/Tdm.h"

TfrmZlEmployee::TfrmZlEmployee(QWidget *parent) : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("公司职员信息管理"));
    MasterPage p;
    p.menuName = QStringLiteral("mmEmp");
    p.pleaseWait = true;
    p.dataSet = dm ? &dm->dsQryZlEmployee : nullptr;
    p.table = QStringLiteral("ZlEmployee");
    p.keyField = QStringLiteral("EmpCode");
    const char *const columns[][2] = {
        {"EmpCode", "工号"},      {"EmpName", "姓名"},       {"EmpSex", "性别"},        {"EmpPhone", "联系电话"},
        {"EmpAddr", "联系地址"},  {"EmpInDate", "入职日期"}, {"EmpNote", "备注"},       {"EmpState", "状态"},
        {"OperMan", "操作员"},    {"InputDate", "录入时间"}, {"LastModDate", "最后修改时间"},
        {"ClassID", "所属类别"},  {"IfDefault", "是否默认"}, {"IMCode", "拼音简码"}};
    for (const auto &c : columns) {
        // Field names are ASCII and titles are UTF-8, hence the two decodings.
        DBGridColumn col{QString::fromLatin1(c[0]), QString::fromUtf8(c[1])};
        // ClassID stays in the column list for the category link but is not shown.
        col.Visible = col.FieldName != QLatin1String("ClassID");
        p.columns.push_back(col);
    }
    p.orderBy = QStringLiteral(" ORDER BY EmpCode ASC");
    p.noRowMessage = QStringLiteral("当前没有职员记录。");
    // Bills keep the handler's name: namesakes share their bills.
    const char *const handlers[][2] = {{"CKJH", "JHMan"}, {"CKTH", "THMan"}, {"SXCH", "SXMan"},
                                       {"SXTH", "SXMan"}, {"JHFK", "FKMan"}, {"SXSK", "SKMan"}};
    // The third part names the employee column whose value is looked for. The first pair thus
    // checks CKJH.JHMan against EmpName; without that part the check would not go by name. A new
    // bill table with a handler needs a pair of its own here.
    for (const auto &h : handlers)
        p.usedBy.push_back({QString::fromLatin1(h[0]), QString::fromLatin1(h[1]), QStringLiteral("EmpName")});
    p.usedMessage = QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
    p.deleteQuestion = QStringLiteral("是否真的要删除该人事资料。");
    p.classTable = QStringLiteral("ZlEmployeeClass");
    p.classColumn = QStringLiteral("ClassID");
    p.pinyinNameColumn = QStringLiteral("EmpName");
    p.importButton = true;
    // The import dialog is modal and lives on the stack until exec returns.
    p.import = [](QWidget *parent) {
        TfrmExceltoEmp dlg(parent);
        dlg.exec();
    };
    p.dialog = [](QWidget *parent) { return new TfrmEditEmployee(parent); };
    setPage(p);
    // The search captions are kept apart from the grid titles: EmpState is 状态 in the grid and 职员状态
    // here.
    setSearchFields({{QStringLiteral("EmpCode"), QStringLiteral("工号")},
                     {QStringLiteral("EmpName"), QStringLiteral("姓名")},
                     {QStringLiteral("EmpSex"), QStringLiteral("性别")},
                     {QStringLiteral("EmpPhone"), QStringLiteral("联系电话")},
                     {QStringLiteral("EmpAddr"), QStringLiteral("联系地址")},
                     {QStringLiteral("EmpInDate"), QStringLiteral("入职日期")},
                     {QStringLiteral("EmpState"), QStringLiteral("职员状态")},
                     {QStringLiteral("IMCode"), QStringLiteral("拼音简码")}});
}
