/*
 * Builds the program's catalogue of bill types and table declarations in one place.
 * declareAccountSetSchema() adds the bill types first, then hands the declaring functions of the
 * subsystems to Schema, and finally has Schema run them. The order of registration matters,
 * because some declarers build on what earlier ones set up. A static flag turns repeated calls
 * into no-ops.
 */
#include "shell/AllTables.h"
#include "core/data/Schema.h"
#include "shell/ShellTables.h"
#include "basicdata/ClassTables.h"
#include "basicdata/TradeHistory.h"
#include "basicdata/LookupTables.h"
#include "basicdata/PartnerTables.h"
#include "basicdata/GoodsTables.h"
#include "core/data/StockTables.h"
#include "purchasing/PurchasingTables.h"
#include "sales/SalesTables.h"
#include "production/ProductionTables.h"
#include "finance/FinanceTables.h"
#include "shell/RightsTables.h"
#include "core/bill/BillTypes.h"
#include "core/bill/StockMovement.h"
#include "purchasing/PurchaseBills.h"
#include "sales/SalesBills.h"
#include "production/ProductionBills.h"
#include "warehouse/StockBills.h"
#include "finance/BankBills.h"
#include "finance/FeeBills.h"
#include "finance/MoneyBills.h"
#include "finance/SettlementBills.h"

namespace {
// Every bill type, in the order the data-clearing list shows their tables.
void registerBillTypes()
{
    // One table name is added twice, for kinds 1 and 2. The lambda captures kind by value, so each
    // factory keeps its own number after the loop has ended, and the last argument tells the two
    // entries apart.
    for (int kind : {1, 2})
        BillTypes::add(QStringLiteral("ZlInitMoney"), [kind] { return MoneyBills::opening(kind); }, kind);
    for (int kind : {1, 2})
        BillTypes::add(QStringLiteral("YSYFMoney"), [kind] { return MoneyBills::advance(kind); }, kind);
    BillTypes::add(QStringLiteral("CKJHD"), PurchaseBills::order);
    // The lambda offers a call without arguments, the form in which the factories are registered
    // here.
    BillTypes::add(QStringLiteral("SXCHD"), [] { return sxchdBill(); });
    BillTypes::add(QStringLiteral("CKJH"), PurchaseBills::receipt);
    BillTypes::add(QStringLiteral("CKTH"), PurchaseBills::returns);
    BillTypes::add(QStringLiteral("SXCH"), [] { return sxchBill(); });
    BillTypes::add(QStringLiteral("SXTH"), [] { return sxthBill(); });
    BillTypes::add(QStringLiteral("SPRK"), StockBills::stockIn);
    BillTypes::add(QStringLiteral("SPCK"), StockBills::stockOut);
    BillTypes::add(QStringLiteral("KCPD"), StockBills::stocktaking);
    BillTypes::add(QStringLiteral("CKDB"), StockBills::transfer);
    BillTypes::add(QStringLiteral("SRDJ"), FeeBills::income);
    BillTypes::add(QStringLiteral("ZCDJ"), FeeBills::expense);
    BillTypes::add(QStringLiteral("InBank"), BankBills::deposit);
    BillTypes::add(QStringLiteral("OutBank"), BankBills::withdrawal);
    BillTypes::add(QStringLiteral("TrunBank"), BankBills::transfer);
    BillTypes::add(QStringLiteral("JHFK"), SettlementBills::payments);
    BillTypes::add(QStringLiteral("SXSK"), SettlementBills::receipts);
    BillTypes::add(QStringLiteral("SPZZ"), assemblyBill);
    BillTypes::add(QStringLiteral("SPCX"), disassemblyBill);
    BillTypes::add(QStringLiteral("LRCH"), materialIssueBill);
    BillTypes::add(QStringLiteral("TLRK"), materialReturnBill);
    BillTypes::add(QStringLiteral("BOM"), bomBill);
}
} // namespace

void declareAccountSetSchema()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call made while the declarers are running returns at once
    // and registers nothing twice.
    done = true;
    // Bill types come before the declarers, two of which, from BillTypes and StockMovement,
    // declare what the bills need in stock.
    registerBillTypes();
    Schema::registerDeclarer(declareShellTables);
    Schema::registerDeclarer(declareClassTables);
    Schema::registerDeclarer(declareLookupTables);
    Schema::registerDeclarer(declarePurchasingTables);
    Schema::registerDeclarer(declareSalesTables);
    Schema::registerDeclarer(TradeHistory::declareColumns);
    Schema::registerDeclarer(BillTypes::declareStockTables);
    Schema::registerDeclarer(declareProductionTables);
    Schema::registerDeclarer(declareFinanceTables);
    Schema::registerDeclarer(declareStockTables);
    Schema::registerDeclarer(declareGoodsTables);
    // After goods: the stock lookups declare part of the warehouse table.
    Schema::registerDeclarer(declarePartnerTables);
    Schema::registerDeclarer(declareRightsTables);
    // What the stock legs of every bill type read.
    Schema::registerDeclarer(StockMovement::declareColumns);
    // Comes last, when the list of declarers is complete. A new subsystem must be registered above
    // this line.
    Schema::declareAll();
}
