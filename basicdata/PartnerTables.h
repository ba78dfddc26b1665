#pragma once
#include "core/data/Schema.h"

// Partners, employees and warehouses.
void declarePartnerTables(Schema::Catalog &c);
