/*
 * Builds the daily income form on the shared fee form. The texts are matched to the Traits fields
 * by position, so their order must not change.
 */
#include "finance/TfrmSRDJBill.h"
#include "core/bill/BillTypes.h"

TfrmSRDJBill::TfrmSRDJBill(QWidget *parent)
    : TfrmFeeBillInput(BillTypes::find(QStringLiteral("SRDJ")),
                       {QStringLiteral("新建日常收入单据"), QStringLiteral("编辑日常收入单据"), QStringLiteral("浏览日常收入单"),
                        QStringLiteral("收入说明"), QStringLiteral("请选择收入帐户。"), QStringLiteral("edtSRNote"),
                        QStringLiteral("审核失败。")},
                       parent)
{
}
