/*
 * Sets up the shared trade bill input for sending goods back, with the CKTH type and return texts.
 */
#include "purchasing/TfrmCKTHBill.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmTradeBillInput::Traits ckthTraits()
{
    // Fields not assigned below keep the defaults of Traits, so this lists the differences alone.
    TfrmTradeBillInput::Traits t;
    t.remarkOpensEditor = false;
    t.addCaption = QStringLiteral("新建采购退货单");
    t.editCaption = QStringLiteral("编辑采购退货单");
    t.viewCaption = QStringLiteral("浏览采购退货单");
    t.warehouseLabel = QStringLiteral("退货仓库 ");
    t.noPartnerSave = QStringLiteral("请选择待退货的供应货名称。");
    t.noWarehouseSave = QStringLiteral("请选择退货的出货仓库。");
    t.noWarehouseEnter = QStringLiteral("请选择货品退库仓。");
    t.noWarehouseButton = QStringLiteral("请选择退货仓。");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。");
    t.partnerFirst = false;
    t.orderBox = TfrmTradeBillInput::OrderBox::Free;
    t.stockQuestion = true;
    return t;
}
} // namespace

TfrmCKTHBill::TfrmCKTHBill(QWidget *parent) : TfrmTradeBillInput(BillTypes::find(QStringLiteral("CKTH")), ckthTraits(), parent)
{
    // The order form picks Warning here; the receipt form keeps the inherited value.
    m_auditFailure = AuditFailure::Error;
}
