/*
 * Sets up the department category page by naming its class table and the employee table it
 * classifies.
 */
#include "basicdata/TfrmZlEmployeeClass.h"

TfrmZlEmployeeClass::TfrmZlEmployeeClass(QWidget *parent) : TfrmBaseInfoClass(parent)
{
    setObjectName(QStringLiteral("frmZlEmployeeClass"));
    setWindowTitle(QStringLiteral("部门分类管理"));
    setClassTables(QStringLiteral("ZlEmployeeClass"), QStringLiteral("ZlEmployee"));
    setMenuName(QStringLiteral("mmEmpClass"));
}
