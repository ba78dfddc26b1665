/*
 * Builds the purchase payment form by giving the shared settlement form the bill type JHFK, the
 * purchase side and texts worded for suppliers. The constructor adds no behaviour of its own.
 */
#include "finance/TfrmJHFKBill.h"

#include "core/bill/BillTypes.h"

namespace {
// Called while the base class arguments are evaluated, before the form exists, so it must not
// depend on a form object.
TfrmSettleBillInput::Traits jhfkTraits()
{
    TfrmSettleBillInput::Traits t;
    t.addCaption = QStringLiteral("新建采购付款单");
    t.editCaption = QStringLiteral("编辑采购付款单");
    t.viewCaption = QStringLiteral("浏览采购付款单");
    t.partnerLabel = QStringLiteral("供 应  商");
    t.advanceLabel = QStringLiteral("预付余额");
    t.advanceBox = QStringLiteral("edtYf");
    t.totalLabel = QStringLiteral("付款金额");
    t.noAccount = QStringLiteral("请选择付款帐户。");
    t.noPartnerSave = QStringLiteral("请选择待付款的供应商名称。");
    t.noPartnerPick = QStringLiteral("请选择待付款的供应商。");
    t.advanceTooLow = QStringLiteral("预付款余额不足结算本次单据，请取消使用预付款结算。");
    t.notFound = QStringLiteral("获取该付款单据失败。");
    t.auditErrorBox = false;
    return t;
}
} // namespace

TfrmJHFKBill::TfrmJHFKBill(QWidget *parent)
    : TfrmSettleBillInput(BillTypes::find(QStringLiteral("JHFK")), Settlement::Side::Purchase, jhfkTraits(), parent)
{
}
