#include "warehouse/TfrmSPCKBill.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmStockBillInput::Traits spckTraits()
{
    TfrmStockBillInput::Traits t;
    t.addCaption = QStringLiteral("新建货品出库单");
    t.editCaption = QStringLiteral("编辑货品出库单");
    t.viewCaption = QStringLiteral("浏览货品出库单");
    t.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("出货仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择出库的仓库。"), true}};
    t.noWarehouseButton = QStringLiteral("请选择出库仓。");
    t.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    t.typeBox = QStringLiteral("cbbcktype");
    t.typeLabel = QStringLiteral("出库类型");
    t.noType = QStringLiteral("请选择出库类型。");
    t.noteColumn = QStringLiteral("CKNote");
    t.remarkLabel = QStringLiteral("出库说明");
    t.pickerKind = QStringLiteral("SX");
    t.barcodeKind = QStringLiteral("CK");
    t.stockQuestion = true;
    t.notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    t.auditFailed = QStringLiteral("审核失败。");
    t.auditFailedIsError = true;
    return t;
}
} // namespace

TfrmSPCKBill::TfrmSPCKBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("SPCK")), spckTraits(), parent) {}
