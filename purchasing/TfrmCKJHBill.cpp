/*
 * Hands the shared trade bill input the CKJH bill type and the texts for receiving goods, and
 * overrides nothing.
 */
#include "purchasing/TfrmCKJHBill.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmTradeBillInput::Traits ckjhTraits()
{
    TfrmTradeBillInput::Traits t;
    t.addCaption = QStringLiteral("新建采购入库单");
    t.editCaption = QStringLiteral("编辑采购入库单");
    t.viewCaption = QStringLiteral("查看采购入库单");
    t.noWarehouseSave = QStringLiteral("请选择收货仓库。");
    t.noWarehouseEnter = QStringLiteral("请选择货品入库仓。");
    t.noWarehouseButton = QStringLiteral("请选择入库仓。");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如，数量，单价等");
    // The purchase return form sets Free here, and the order form keeps the default.
    t.orderBox = TfrmTradeBillInput::OrderBox::Pick;
    return t;
}
} // namespace

TfrmCKJHBill::TfrmCKJHBill(QWidget *parent) : TfrmTradeBillInput(BillTypes::find(QStringLiteral("CKJH")), ckjhTraits(), parent) {}
