#include "warehouse/TfrmSPRKBill.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmStockBillInput::Traits sprkTraits()
{
    TfrmStockBillInput::Traits t;
    t.addCaption = QStringLiteral("新建其它入库单");
    t.editCaption = QStringLiteral("编辑其它入库单");
    t.viewCaption = QStringLiteral("浏览其它入库单");
    t.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("入货仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择入库仓库。"), true}};
    t.noWarehouseButton = QStringLiteral("请选择入库仓。");
    t.noWarehouseEnter = QStringLiteral("请选择货品入库仓。");
    t.typeBox = QStringLiteral("cbbRKType");
    t.typeLabel = QStringLiteral("入库类型");
    t.noType = QStringLiteral("请选择入库类型。");
    t.noteColumn = QStringLiteral("RKNote");
    t.remarkLabel = QStringLiteral("入库说明");
    t.pickerKind = QStringLiteral("JH");
    t.barcodeKind = QStringLiteral("RK");
    return t;
}
} // namespace

TfrmSPRKBill::TfrmSPRKBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("SPRK")), sprkTraits(), parent) {}
