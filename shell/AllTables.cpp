#include "shell/AllTables.h"
#include "core/data/Schema.h"
#include "shell/ShellTables.h"
#include "basicdata/ClassTables.h"
#include "basicdata/LookupTables.h"
#include "purchasing/PurchasingTables.h"
#include "sales/SalesTables.h"
#include "warehouse/WarehouseTables.h"
#include "production/ProductionTables.h"
#include "finance/FinanceTables.h"
#include "shell/RightsTables.h"
#include "core/report/ReportSets.h"

void declareAccountSetSchema()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Schema::registerDeclarer(declareShellTables);
    Schema::registerDeclarer(declareClassTables);
    Schema::registerDeclarer(declareLookupTables);
    Schema::registerDeclarer(declarePurchasingTables);
    Schema::registerDeclarer(declareSalesTables);
    Schema::registerDeclarer(declareWarehouseTables);
    Schema::registerDeclarer(declareProductionTables);
    Schema::registerDeclarer(declareFinanceTables);
    Schema::registerDeclarer(declareRightsTables);
    // Last: only the line columns the bill tables above still lack.
    Schema::registerDeclarer(report::declareReportColumns);
    Schema::declareAll();
}
