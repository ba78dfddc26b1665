#include "sales/TfrmSXCHDBill.h"

#include "sales/SalesBills.h"

namespace {
TfrmTradeBillInput::Options formOptions()
{
    TfrmTradeBillInput::Options o;
    o.partnerLabel = QStringLiteral("往来客户");
    o.warehouseLabel = QStringLiteral("出库仓库");
    o.deliveryDate = true;
    o.moneyTypeColumn = QStringLiteral("GetWay");
    o.fillKind = QStringLiteral("SX");
    o.pickerKind = QStringLiteral("SX");
    o.priceTable = QStringLiteral("SXCHD");
    o.addCaption = QStringLiteral("新建销售订货单");
    o.editCaption = QStringLiteral("编辑销售订货单");
    o.viewCaption = QStringLiteral("查看销售订货单");
    o.noPartner = QStringLiteral("请选择销售客户。");
    o.noWarehouse = QStringLiteral("请选择出库的仓库。");
    o.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量，单价等信息");
    o.pickNoPartner = QStringLiteral("请选择销售客户。");
    o.pickNoWarehouse = QStringLiteral("请选择出库仓。");
    o.searchNoPartner = QStringLiteral("请选择销售客户。");
    o.searchNoWarehouse = QStringLiteral("请选择货品出库仓。");
    o.priceNoPartner = QStringLiteral("请选择销售客户。");
    return o;
}
} // namespace

TfrmSXCHDBill::TfrmSXCHDBill(QWidget *parent) : TfrmTradeBillInput(sxchdBill(), formOptions(), parent) {}
