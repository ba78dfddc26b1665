/*
 * Builds the sales receipt form by giving the shared settlement form the bill type SXSK, the sales
 * side and texts worded for customers. The constructor adds no behaviour of its own.
 */
#include "finance/TfrmSXSKBill.h"

#include "core/bill/BillTypes.h"

namespace {
TfrmSettleBillInput::Traits sxskTraits()
{
    TfrmSettleBillInput::Traits t;
    t.addCaption = QStringLiteral("新建收款单");
    t.editCaption = QStringLiteral("编辑收款单");
    t.viewCaption = QStringLiteral("浏览收款单");
    t.partnerLabel = QStringLiteral("客户名称");
    t.advanceLabel = QStringLiteral("预收余额");
    t.advanceBox = QStringLiteral("edtYs");
    t.totalLabel = QStringLiteral("本次收款");
    t.noAccount = QStringLiteral("请选择收入帐户。");
    t.noPartnerSave = QStringLiteral("请选择待收款的客户名称。");
    t.noPartnerPick = QStringLiteral("请选择待收款的客户名称。");
    t.advanceTooLow = QStringLiteral("客户预收款余额不足结算本次单据，请取消使用预收款结算。");
    t.notFound = QStringLiteral("获取该收款单据失败。");
    // This is a switch rather than a text, and the purchase payment form sets it to false, so the
    // two forms differ in more than wording.
    t.auditErrorBox = true;
    return t;
}
} // namespace

TfrmSXSKBill::TfrmSXSKBill(QWidget *parent)
    : TfrmSettleBillInput(BillTypes::find(QStringLiteral("SXSK")), Settlement::Side::Sales, sxskTraits(), parent)
{
}
