#pragma once
#include "core/data/Schema.h"

// The stock record (StockInfo: quantity, cost and last prices per warehouse and goods item)
// and the last prices per partner and goods item (LastPrice).
void declareStockTables(Schema::Catalog &c);
