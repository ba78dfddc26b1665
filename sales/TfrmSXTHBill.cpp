/*
 * Adapts the shared trade entry form to returns: returnTraits supplies the wording and switches,
 * and the constructor body then adjusts two inherited audit settings.
 */
#include "sales/TfrmSXTHBill.h"

#include "core/bill/BillTypes.h"

namespace {
TfrmTradeBillInput::Traits returnTraits()
{
    TfrmTradeBillInput::Traits t;
    t.addCaption = QStringLiteral("新建销售退货单");
    t.editCaption = QStringLiteral("编辑销售退货单");
    t.viewCaption = QStringLiteral("浏览销售退货单");
    t.partnerLabel = QStringLiteral("销售客户");
    t.warehouseLabel = QStringLiteral("退货仓库");
    t.noPartner = QStringLiteral("请选择销退的客户名称。");
    t.noPartnerSave = QStringLiteral("请选择销退的客户名称。");
    t.noWarehouseSave = QStringLiteral("请选择退货仓库。");
    t.noWarehouseEnter = QStringLiteral("请选择货品退库仓。");
    t.noWarehouseButton = QStringLiteral("请选择退货仓。");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。");
    t.nameBadNumber = true;
    t.partnerFirst = false;   // goods may come before the customer
    // The order number is free text here, so no order table, order columns or no-orders message is
    // set, unlike for deliveries.
    t.orderBox = TfrmTradeBillInput::OrderBox::Free;
    t.pickerKind = QStringLiteral("SX");
    t.fillWithWarehouse = false;
    return t;
}
} // namespace

TfrmSXTHBill::TfrmSXTHBill(QWidget *parent) : TfrmTradeBillInput(BillTypes::find(QStringLiteral("SXTH")), returnTraits(), parent)
{
    // Both members belong to a base class, so they are assigned once the base constructor has run.
    m_notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    m_auditFailure = AuditFailure::Warning;
}
