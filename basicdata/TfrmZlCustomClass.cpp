/*
 * Sets up the partner category page by naming its class table and the table it classifies.
 */
#include "basicdata/TfrmZlCustomClass.h"

TfrmZlCustomClass::TfrmZlCustomClass(QWidget *parent) : TfrmBaseInfoClass(parent)
{
    setObjectName(QStringLiteral("frmZlCustomClass"));
    setWindowTitle(QStringLiteral("客户,供应商分类管理"));
    setClassTables(QStringLiteral("ZlCustomClass"), QStringLiteral("ZlCustom"));
    setMenuName(QStringLiteral("mmCustomClass"));
}
