/*
 * Configures the inherited material bill form for moving material from an issuing to a receiving
 * warehouse. issueTraits supplies captions, warehouse boxes and messages, issuer the person and
 * department fields, and the constructor hands both to the base class with the LRCH bill type.
 */
#include "production/TfrmLRCHBill.h"
#include "production/MaterialPosting.h"
#include "core/bill/BillTypes.h"

namespace {
TfrmStockBillInput::Traits issueTraits()
{
    TfrmStockBillInput::Traits t;
    t.addCaption = QStringLiteral("新建领料单");
    t.editCaption = QStringLiteral("编辑领料单");
    t.viewCaption = QStringLiteral("浏览领料单");
    // The order matters: the constructor binds cbbInCk to warehouseBoxes.at(1), so the receiving
    // warehouse must stay second in this list.
    t.warehouses = {{QStringLiteral("cbbCK"), QStringLiteral("领料仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择领料仓。"), false},
                    {QStringLiteral("cbbInCk"), QStringLiteral("收料仓库"), QStringLiteral("inCKID"), {},
                     QStringLiteral("请选择收料仓。"), false}};
    t.noWarehouseButton = t.noWarehouseEnter = QStringLiteral("请选择领料仓。");
    t.incompleteLines = MaterialPosting::incompleteText();
    t.pickerKind = QStringLiteral("SX");
    t.barcodeKind = QStringLiteral("CK");
    t.fillWithWarehouse = false;
    t.stockQuestion = true;
    t.notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    t.auditFailed = QStringLiteral("审核失败。");
    t.auditFailedIsError = true;
    return t;
}

TfrmMaterialBill::Person issuer()
{
    return {QStringLiteral("LRMan"), QStringLiteral("领料人"), QStringLiteral("请选择领料人。"),
            QStringLiteral("领料部门"), QStringLiteral("请选择领料部门。")};
}
} // namespace

TfrmLRCHBill::TfrmLRCHBill(QWidget *parent)
    : TfrmMaterialBill(BillTypes::find(QStringLiteral("LRCH")), issueTraits(), issuer(), parent), cbbInCk(warehouseBoxes.at(1))
{
}
