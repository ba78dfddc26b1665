/*
 * Builds the description of a stock-out bill type, registers it under QTCK when the test
 * environments are set up, and gives tests its list page and template folder. Registration passes
 * describe itself to BillTypes, and listPage later goes through that registry, so it depends on
 * the registration having run. The definition carries a factory that makes an
 * OtherStockOutPosting.
 */
#include "tests/shell/TestStockOut.h"

#include "core/bill/BillTypes.h"
#include "core/bill/PrintLines.h"
#include "core/data/Tdm.h"
#include "warehouse/StockPostings.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace TestStockOut {

namespace {

// Added once the program's own bill types are, so that the lists they drive keep their order.
struct Registration : ::testing::Environment {
    void SetUp() override
    {
        BillTypes::add(QStringLiteral("QTCK"), describe);
    }
};
const auto *registration = ::testing::AddGlobalTestEnvironment(new Registration);

} // namespace

BillDef describe()
{
    // Without a data module (dm null) the description is still built, only with a null query set.
    BillDef d = namedBill("QTCK", "QC.", "CKMan", "CKNote", "mmQTCK", "测试出库单管理", "测试出库单", "CK",
                          TBillType(1001),
                          dm ? &dm->namedSet(QStringLiteral("dsQryQTCK"), QStringLiteral("SELECT * FROM QTCK")) : nullptr);
    d.lineColumns = stockLineColumns();
    d.listColumns = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")}, {QStringLiteral("dDate"), QStringLiteral("业务日期")},
                     {QStringLiteral("CKMan"), QStringLiteral("经手人")},     {QStringLiteral("IsSH"), QStringLiteral("审核状态")},
                     {QStringLiteral("BillMoney"), QStringLiteral("单据金额")}, {QStringLiteral("CKid"), QStringLiteral("仓库ID")}};
    d.detailColumns = {{QStringLiteral("SpCode"), QStringLiteral("货品编码")}, {QStringLiteral("SpQty"), QStringLiteral("数量")}};
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")}};
    StockLeg out;
    out.priceColumn = QStringLiteral("SpPrice");
    // Minus one makes this leg take its quantity out of stock. The cost field keeps its default,
    // where the stock-in bill sets Adding.
    out.sign = -1;
    out.label = QStringLiteral("测试出库单");
    out.qtyTitle = QStringLiteral("测试出库数量");
    out.amountTitle = QStringLiteral("测试出库金额");
    out.place = 15;
    d.stockLegs = {out};
    d.clearingText = QStringLiteral("清空测试出库表");
    d.reminders = {{QStringLiteral("SysTipQTCKNotSh"), QStringLiteral("待审核测试单"), false, 0, 5}};
    d.menu = {QStringLiteral("mmTopStock"), QStringLiteral("mmKCPD"), QStringLiteral("测试出库单据管理"),
              QStringLiteral("archive-extract"), {}, 49900};
    d.entry = stockEntry(QStringLiteral("测试出库单"), true);
    d.print = {{QStringLiteral("测试出库")}, PrintLines::stock()};
    // emplace creates the optional form description inside d and f refers to it, so the settings
    // below land in d without being copied back.
    StockForm &f = d.stockForm.emplace();
    f.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("出货仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择出库的仓库。"), true}};
    f.noWarehouseButton = QStringLiteral("请选择出库仓。");
    f.noWarehouseEnter = QStringLiteral("请选择货品出库仓。");
    f.noteColumn = QStringLiteral("CKNote");
    f.remarkLabel = QStringLiteral("出库说明");
    f.pickerKind = QStringLiteral("SX");
    f.notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    f.auditFailed = QStringLiteral("审核失败。");
    // A new posting for each call, owned by the caller; nothing is kept between calls.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<OtherStockOutPosting>(def, c);
    };
    return d;
}

// Looks the type up by its code instead of calling describe, so it works only after
// Registration::SetUp.
QWidget *listPage(QWidget *parent) { return BillTypes::find(QStringLiteral("QTCK")).menu.page(parent); }

// The path is fixed when this source is compiled. If the compiler was given a relative path,
// QFileInfo resolves it against the current directory of the running test.
QString templateFolder() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/QTCK"); }

} // namespace TestStockOut
