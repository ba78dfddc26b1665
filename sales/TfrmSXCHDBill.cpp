/*
 * Adapts the shared trade entry form to sales orders through orderTraits, then changes how a
 * failed audit is reported.
 */
#include "sales/TfrmSXCHDBill.h"

#include "platform/ui/StringGrid.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmTradeBillInput::Traits orderTraits()
{
    TfrmTradeBillInput::Traits t;
    t.addCaption = QStringLiteral("新建销售订货单");
    t.editCaption = QStringLiteral("编辑销售订货单");
    t.viewCaption = QStringLiteral("查看销售订货单");
    t.partnerLabel = QStringLiteral("往来客户");
    t.warehouseLabel = QStringLiteral("出库仓库");
    t.noPartner = QStringLiteral("请选择销售客户。");
    t.noPartnerSave = QStringLiteral("请选择销售客户。");
    t.noWarehouseSave = QStringLiteral("请选择出库的仓库。");
    t.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    t.noWarehouseButton = QStringLiteral("请选择出库仓。");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量，单价等信息");
    t.nameBadNumber = true;
    // The order table has GetWay where deliveries and returns have MoneyType.
    t.moneyTypeColumn = QStringLiteral("GetWay");
    // declareSalesTables adds IsFp and FpCode to deliveries and returns, not to orders.
    t.invoice = false;
    t.deliveryDate = true;
    t.pickerKind = QStringLiteral("SX");
    t.fillWithWarehouse = false;
    return t;
}
} // namespace

TfrmSXCHDBill::TfrmSXCHDBill(QWidget *parent) : TfrmTradeBillInput(BillTypes::find(QStringLiteral("SXCHD")), orderTraits(), parent)
{
    // An inherited member cannot stand in this initialiser list, so it is assigned here.
    m_auditFailure = AuditFailure::Warning;
}
