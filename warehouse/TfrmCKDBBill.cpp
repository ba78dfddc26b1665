#include "warehouse/TfrmCKDBBill.h"
#include "core/bill/BillTypes.h"
#include "warehouse/StockPostings.h"

namespace {
TfrmStockBillInput::Traits ckdbTraits()
{
    TfrmStockBillInput::Traits t;
    t.addCaption = QStringLiteral("新建仓库调拨单");
    t.editCaption = QStringLiteral("编辑仓库调拨单");
    t.viewCaption = QStringLiteral("查看仓库调拨单");
    // The save checks the receiving warehouse first; the goods come from the issuing one.
    t.warehouses = {{QStringLiteral("cbbInCK"), QStringLiteral("调入仓库"), QStringLiteral("InCK"),
                     QStringLiteral("InCKName"), QStringLiteral("请选择调入的仓库。"), false},
                    {QStringLiteral("cbbOutCK"), QStringLiteral("调出仓库"), QStringLiteral("OutCK"),
                     QStringLiteral("OutCKName"), QStringLiteral("请选择调出的仓库。"), true}};
    t.goodsBox = 1;
    t.noWarehouseButton = QStringLiteral("请选择调出仓。");
    t.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    t.sameWarehouses = TransferPosting::sameWarehouses();
    t.moneyLabel = QStringLiteral("合计金额");
    t.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量,单价等");
    t.pickerKind = QStringLiteral("JH");
    t.barcodeKind = QStringLiteral("RK");
    // A deactivated item may still have stock to move.
    t.activeGoodsOnly = false;
    t.stockQuestion = true;
    return t;
}
} // namespace

TfrmCKDBBill::TfrmCKDBBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("CKDB")), ckdbTraits(), parent)
{
    cbbInCK = warehouseBoxes[0];
    cbbOutCK = warehouseBoxes[1];
}
