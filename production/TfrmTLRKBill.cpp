/*
 * Supplies what sets this bill apart from other material bills: captions, two warehouse boxes,
 * refusal texts and the person who returns the goods. The constructor hands all of it to
 * TfrmMaterialBill and then binds cbboutck to the second box.
 */
#include "production/TfrmTLRKBill.h"
#include "production/MaterialPosting.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmStockBillInput::Traits returnTraits()
{
    TfrmStockBillInput::Traits t;
    t.addCaption = QStringLiteral("新建退料单");
    t.editCaption = QStringLiteral("编辑退料单");
    t.viewCaption = QStringLiteral("浏览退料单");
    // The order counts: cbboutck is taken from index 1 of the warehouse boxes, so the receiving
    // warehouse stays first and the returning one second.
    t.warehouses = {{QStringLiteral("cbbCK"), QStringLiteral("收料仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择收料仓。"), false},
                    {QStringLiteral("cbboutck"), QStringLiteral("退料仓库"), QStringLiteral("outCKID"), {},
                     QStringLiteral("请选择退料仓。"), false}};
    t.noWarehouseButton = t.noWarehouseEnter = QStringLiteral("请选择收料仓。");
    t.incompleteLines = MaterialPosting::incompleteText();
    t.pickerKind = QStringLiteral("JH");
    t.barcodeKind = QStringLiteral("RK");
    return t;
}

TfrmMaterialBill::Person returner()
{
    return {QStringLiteral("TLMan"), QStringLiteral("退料人"), QStringLiteral("请选择退料人。"),
            QStringLiteral("退料部门"), QStringLiteral("请选择退料部门。")};
}
} // namespace

TfrmTLRKBill::TfrmTLRKBill(QWidget *parent)
    : TfrmMaterialBill(BillTypes::find(QStringLiteral("TLRK")), returnTraits(), returner(), parent), cbboutck(warehouseBoxes.at(1))
{
}
