#include "sales/TfrmSXTHBill.h"

#include "core/forms/MsgBox.h"
#include "sales/SalesBills.h"

namespace {
TfrmTradeBillInput::Options formOptions()
{
    TfrmTradeBillInput::Options o;
    o.partnerLabel = QStringLiteral("销售客户");
    o.warehouseLabel = QStringLiteral("退货仓库");
    o.orderBox = TfrmTradeBillInput::Options::TypedReference;
    o.orderLabel = QStringLiteral("订单号");
    o.invoice = true;
    o.fillKind = QStringLiteral("ST");
    o.pickerKind = QStringLiteral("SX");
    o.priceTable = QStringLiteral("SXTH");
    o.addCaption = QStringLiteral("新建销售退货单");
    o.editCaption = QStringLiteral("编辑销售退货单");
    o.viewCaption = QStringLiteral("浏览销售退货单");
    o.noPartner = QStringLiteral("请选择销退的客户名称。");
    o.noWarehouse = QStringLiteral("请选择退货仓库。");
    o.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。");
    o.pickNoWarehouse = QStringLiteral("请选择退货仓。");
    o.searchNoWarehouse = QStringLiteral("请选择货品退库仓。");
    o.priceNoPartner = QStringLiteral("请选择销退的客户名称。");
    return o;
}
} // namespace

TfrmSXTHBill::TfrmSXTHBill(QWidget *parent) : TfrmTradeBillInput(sxthBill(), formOptions(), parent) {}

bool TfrmSXTHBill::ShBill()
{
    if (billCode().isEmpty() || m_code.isEmpty()) {
        ShowWarning(QStringLiteral("本单据尚未保存，不能执行审核操作。"), QStringLiteral("系统警告"));
        return false;
    }
    return TfrmTradeBillInput::ShBill();
}
