/*
 * Adapts the shared trade entry form to deliveries: deliveryTraits fills in captions, messages and
 * switches, and the constructor passes them to the base with the bill type found under SXCH.
 */
#include "sales/TfrmSXCHBill.h"

#include "core/bill/BillTypes.h"

namespace {
TfrmTradeBillInput::Traits deliveryTraits()
{
    TfrmTradeBillInput::Traits t;
    t.addCaption = QStringLiteral("新建销售出货单");
    t.editCaption = QStringLiteral("编辑销售出库单");
    t.viewCaption = QStringLiteral("浏览销售出货单");
    t.partnerLabel = QStringLiteral("销售客户");
    t.warehouseLabel = QStringLiteral("出货仓库");
    t.noPartner = QStringLiteral("请选择销售客户。");
    t.noPartnerEnter = QStringLiteral("请选择客户。");
    t.noPartnerSave = QStringLiteral("请选择销售出库客户。");
    t.noWarehouseSave = QStringLiteral("请选择出库仓库。");
    t.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    t.noWarehouseButton = QStringLiteral("请选择出货仓。");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量，单价等");
    t.nameBadNumber = true;
    // Pick takes the order from SXCHD, so the order table and the no-orders message are set as
    // well.
    t.orderBox = TfrmTradeBillInput::OrderBox::Pick;
    t.orderFlag = 2;
    t.orderTable = QStringLiteral("SXCHD");
    t.noOrders = QStringLiteral("目前还没有该客户的销售订单。");
    // Orders keep the settlement way in GetWay, deliveries in MoneyType.
    t.orderWayColumn = QStringLiteral("GetWay");
    t.orderNoteColumn = QStringLiteral("SXNote");
    t.stockQuestion = true;
    t.pickerKind = QStringLiteral("SX");
    return t;
}
} // namespace

TfrmSXCHBill::TfrmSXCHBill(QWidget *parent) : TfrmTradeBillInput(BillTypes::find(QStringLiteral("SXCH")), deliveryTraits(), parent) {}
