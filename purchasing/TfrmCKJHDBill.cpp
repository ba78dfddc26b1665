/*
 * Sets up the shared trade bill input for orders, with the CKJHD type, its own texts and a
 * delivery date in place of an invoice.
 */
#include "purchasing/TfrmCKJHDBill.h"
#include "core/bill/BillTypes.h"
#include "platform/ui/StringGrid.h"

namespace {
TfrmTradeBillInput::Traits ckjhdTraits()
{
    TfrmTradeBillInput::Traits t;
    t.addCaption = QStringLiteral("新建采购订货单");
    t.editCaption = QStringLiteral("编辑采购订货单");
    t.viewCaption = QStringLiteral("查看采购订货单");
    t.noWarehouseSave = QStringLiteral("请选择收货仓库。");
    t.noWarehouseEnter = QStringLiteral("请选择货品入库仓。");
    t.noWarehouseButton = QStringLiteral("请选择入库仓。");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量，单价等信息");
    // The order detail report reads the same field for 结算方式.
    t.moneyTypeColumn = QStringLiteral("FKWay");
    t.invoice = false;
    t.deliveryDate = true;
    return t;
}
} // namespace

TfrmCKJHDBill::TfrmCKJHDBill(QWidget *parent) : TfrmTradeBillInput(BillTypes::find(QStringLiteral("CKJHD")), ckjhdTraits(), parent)
{
    // Inherited member, so it can only be assigned once the base is built.
    m_auditFailure = AuditFailure::Warning;
}
