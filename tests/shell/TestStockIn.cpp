/*
 * Describes a stock-in bill type for the test program and registers it under QTRK. A static
 * initializer hands a Registration to GoogleTest before main, its SetUp passes describe to
 * BillTypes, and describe builds the BillDef from shared helpers plus this bill's own texts.
 * Postings come from the factory stored in that definition, which makes an OtherStockInPosting.
 */
#include "core/bill/BillTypes.h"
#include "core/bill/PrintLines.h"
#include "core/data/Tdm.h"
#include "warehouse/StockPostings.h"

#include <gtest/gtest.h>

// A second bill type of the test build alone, a stock-in beside the stock-out of
// TestStockOut.cpp: its description is all it has, and its template lies beside that one's.
namespace {

BillDef describe()
{
    // dm can be null when a description is built; the bill then carries a null query set instead
    // of dereferencing it.
    BillDef d = namedBill("QTRK", "QR.", "RKMan", "RKNote", "mmQTRK", "测试入库单管理", "测试入库单", "RK",
                          TBillType(1002),
                          dm ? &dm->namedSet(QStringLiteral("dsQryQTRK"), QStringLiteral("SELECT * FROM QTRK")) : nullptr);
    d.lineColumns = stockLineColumns();
    d.listColumns = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")}, {QStringLiteral("dDate"), QStringLiteral("业务日期")},
                     {QStringLiteral("RKMan"), QStringLiteral("经手人")},     {QStringLiteral("IsSH"), QStringLiteral("审核状态")},
                     {QStringLiteral("BillMoney"), QStringLiteral("单据金额")}, {QStringLiteral("CKid"), QStringLiteral("仓库ID")}};
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")}};
    StockLeg in;
    in.priceColumn = QStringLiteral("SpPrice");
    in.cost = StockLeg::Adding;
    in.label = QStringLiteral("测试入库单");
    in.qtyTitle = QStringLiteral("测试入库数量");
    in.amountTitle = QStringLiteral("测试入库金额");
    in.place = 16;
    // The leg is copied into the list here, so its fields have to be filled in before this line.
    d.stockLegs = {in};
    d.clearingText = QStringLiteral("清空测试入库表");
    d.reminders = {{QStringLiteral("SysTipQTRKNotSh"), QStringLiteral("待审核测入单"), false, 1, 5}};
    d.menu = {QStringLiteral("mmTopStock"), QStringLiteral("mmQTCK"), QStringLiteral("测试入库单据管理"),
              QStringLiteral("archive-insert"), {}, 49800};
    d.entry = stockEntry(QStringLiteral("测试入库单"), true);
    d.print = {{QStringLiteral("测试入库")}, PrintLines::stock()};
    StockForm &f = d.stockForm.emplace();
    f.warehouses = {{QStringLiteral("cbbInStock"), QStringLiteral("入货仓库"), QStringLiteral("CKid"), {},
                     QStringLiteral("请选择入库仓库。"), true}};
    f.noWarehouseButton = QStringLiteral("请选择入库仓。");
    f.noWarehouseEnter = QStringLiteral("请选择货品入库仓。");
    // The lambda captures nothing: the caller supplies definition and connection at each call and
    // owns the posting it gets back.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<OtherStockInPosting>(def, c);
    };
    return d;
}

// Added once the program's own bill types are.
struct Registration : ::testing::Environment {
    void SetUp() override { BillTypes::add(QStringLiteral("QTRK"), describe); }
};
// GoogleTest takes ownership of the environment. The language fixes no order between this
// initializer and the one in TestStockOut.cpp.
const auto *registration = ::testing::AddGlobalTestEnvironment(new Registration);

} // namespace
