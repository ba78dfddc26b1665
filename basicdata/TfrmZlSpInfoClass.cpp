/*
 * Sets up the goods category page by naming its class table and the goods table it classifies.
 */
#include "basicdata/TfrmZlSpInfoClass.h"

TfrmZlSpInfoClass::TfrmZlSpInfoClass(QWidget *parent) : TfrmBaseInfoClass(parent)
{
    setObjectName(QStringLiteral("frmZlSpInfoClass"));
    setWindowTitle(QStringLiteral("商品资料分类管理"));
    setClassTables(QStringLiteral("ZlSpClass"), QStringLiteral("ZlSpInfo"));
    setMenuName(QStringLiteral("mmSpClass"));
}
