/*
 * Sets up the shared fee bill form for expenses by passing the bill type and the texts, whose
 * order must match the base's.
 */
#include "finance/TfrmZCDJBill.h"
#include "core/bill/BillTypes.h"

TfrmZCDJBill::TfrmZCDJBill(QWidget *parent)
    : TfrmFeeBillInput(BillTypes::find(QStringLiteral("ZCDJ")),
                       {QStringLiteral("新建日常支出单据"), QStringLiteral("编辑日常支出单据"), QStringLiteral("浏览日常支出单"),
                        QStringLiteral("支出说明"), QStringLiteral("请选择支出帐户。"), QStringLiteral("edtZCNote"),
                        QStringLiteral("单据审核失败。")},
                       parent)
{
}
