#include "sales/TfrmSXCHBill.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Globals.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/StringGrid.h"
#include "sales/SalesBills.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {
TfrmTradeBillInput::Options formOptions()
{
    TfrmTradeBillInput::Options o;
    o.partnerLabel = QStringLiteral("销售客户");
    o.warehouseLabel = QStringLiteral("出货仓库");
    o.orderBox = TfrmTradeBillInput::Options::PickedOrder;
    o.orderLabel = QStringLiteral("选择订单");
    o.invoice = true;
    o.fillKind = QStringLiteral("SX");
    o.pickerKind = QStringLiteral("SX");
    o.fillWithWarehouse = true;
    o.priceTable = QStringLiteral("SXCH");
    o.addCaption = QStringLiteral("新建销售出货单");
    o.editCaption = QStringLiteral("编辑销售出库单");
    o.viewCaption = QStringLiteral("浏览销售出货单");
    o.noPartner = QStringLiteral("请选择销售出库客户。");
    o.noWarehouse = QStringLiteral("请选择出库仓库。");
    o.incompleteLines = QStringLiteral("表格中的货品资料填写不完整。如数量，单价等");
    o.pickNoPartner = QStringLiteral("请选择销售客户。");
    o.pickNoWarehouse = QStringLiteral("请选择出货仓。");
    o.searchNoPartner = QStringLiteral("请选择客户。");
    o.searchNoWarehouse = QStringLiteral("请选择货品出库仓。");
    o.priceNoPartner = QStringLiteral("请选择销售客户。");
    return o;
}
} // namespace

TfrmSXCHBill::TfrmSXCHBill(QWidget *parent) : TfrmTradeBillInput(sxchBill(), formOptions(), parent)
{
    connect(btnDBill, &QToolButton::clicked, this, [this] { edtDBillCodeRightButtonClick(); });
}

bool TfrmSXCHBill::checkBeforeSave()
{
    if (G.NoOutStock != 1 || !dm)
        return true;
    // Each line by itself; goods never stocked in the warehouse are not asked about.
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        const QString code = strGrid->Cells(1, r).trimmed(), qty = strGrid->Cells(6, r).trimmed();
        if (code.isEmpty() || qty.isEmpty())
            continue;
        if (dm->CheckStock(code, warehouseId(), db::Money::fromDouble(qty.toDouble()))
            && !ShowQuestion(QStringLiteral("货品【%1】的当前出库数量大于该货品的库存数量，是否继续保存该单据？").arg(code),
                             QStringLiteral("系统询问")))
            return false;
    }
    return true;
}

void TfrmSXCHBill::edtDBillCodeRightButtonClick()
{
    if (FOpt == otView || !dm)
        return;
    if (!dm->ShowDBill(partnerCode(), 2)) {
        ShowWarning(QStringLiteral("目前还没有该客户的销售订单。"), QStringLiteral("系统警告"));
        return;
    }
    const auto choice = Pickers::selectOrderLines(2, this);
    if (!choice) {
        dm->dsQrySelectDBill.Close();
        return;
    }
    db::Query order(dm->ADOCon, QStringLiteral("SELECT * FROM SXCHD WHERE BillCode = :c LIMIT 1"));
    order.bind(QStringLiteral(":c"), choice->orderCode).exec();
    if (!order.next())
        return;
    const QString cus = order.str(QStringLiteral("UnitCode")).trimmed();
    edtCustomName->setText(cus + QLatin1Char(')') + order.str(QStringLiteral("TheUnit")).trimmed());
    edtDBillCode->setText(choice->orderCode);
    cbbInStock->clear();
    const QString ck = dm->GetCKInfo(order.value(QStringLiteral("CKid")).toInt());
    if (!ck.isEmpty())
        cbbInStock->addItem(ck);
    cbbMoneyType->setEditText(order.str(QStringLiteral("GetWay")).trimmed());
    edtRemark->setText(order.str(QStringLiteral("SXNote")).trimmed());
    // The order's whole discount goes with its first delivery only.
    const bool untouched = db::Money::fromVariant(order.value(QStringLiteral("BillDHQty"))) <= db::Money();
    edtYhMoney->setText(format(untouched ? db::Money::fromVariant(order.value(QStringLiteral("NotGetMoney"))) : db::Money(),
                               G.MoneySet));
    FCusCode = cus;
    SaveCusInfo(cus);

    clearLines();
    db::DataSet *lines = choice->lines;
    const int tick = lines->FieldIndex(QStringLiteral("CheckedSp"));
    int row = 1;
    for (int i = 0; i < lines->RecordCount() && row < strGrid->RowCount(); ++i) {
        if (tick >= 0 && !db::variantToBool(lines->Value(i, tick)))
            continue;
        auto v = [&](const char *f) { return lines->Value(i, QString::fromLatin1(f)); };
        const db::Money open = db::Money::fromVariant(v("SpQty")) - db::Money::fromVariant(v("SpDHQty"));
        const QStringList cells = {v("SpCode").toString(), v("SpName").toString(), v("SpColor").toString(),
                                   v("SpKg").toString(), v("SpDW").toString(), open.toString(4),
                                   db::Money::fromVariant(v("SpPrice")).toString(4),
                                   db::Money::fromVariant(v("JK")).toString(4),
                                   db::Money::fromVariant(v("JKPrice")).toString(4),
                                   db::Money::fromVariant(v("SpMoney")).toString(4), v("SpNote").toString()};
        for (int c = 0; c < cells.size(); ++c)
            strGrid->setCells(c + 1, row, cells[c]);
        touch(row);
        ++row;
    }
    dm->dsQrySelectDBill.Close();
    dm->dsQrySelectDBill2.Close();
    recompute();
}
