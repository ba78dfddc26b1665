/*
 * Turns the general product form into the disassembly bill by giving it the SPCX definition, the
 * Disassemble direction and its own wording.
 */
#include "production/TfrmSPCXBill.h"
#include "core/bill/BillTypes.h"

namespace {
// A free function, because the texts are an argument of the base constructor and must be complete
// before any part of this object exists.
TfrmProductBill::Texts disassemblyTexts()
{
    TfrmProductBill::Texts t;
    t.warehouse = QStringLiteral("发货仓库");
    t.product = QStringLiteral("拆卸货品");
    t.quantity = QStringLiteral("折卸数量");
    t.productNote = QStringLiteral("提示：这里是待拆卸的成品信息，即将被拆卸成多个配件或原材料");
    t.linesNote = QStringLiteral("提示：这里是被拆卸的配件或原材料列表，是上面的成品折卸出来的");
    t.pickWithoutWarehouse = QStringLiteral("请选择发货仓。");
    t.noWarehouse = QStringLiteral("请选择发货仓库。");
    t.noProduct = QStringLiteral("请选择要拆卸的货品。");
    t.noQuantity = QStringLiteral("请输入拆卸的数量。");
    t.noPrice = QStringLiteral("请输入货品单价。");
    t.newCaption = QStringLiteral("新建货品拆卸单");
    t.editCaption = QStringLiteral("编辑货品拆卸单");
    t.viewCaption = QStringLiteral("查看货品拆卸单");
    return t;
}
} // namespace

TfrmSPCXBill::TfrmSPCXBill(QWidget *parent)
    : TfrmProductBill(BillTypes::find(QStringLiteral("SPCX")), ProductPosting::Disassemble, disassemblyTexts(), parent)
{
    FJK = 1;
}
