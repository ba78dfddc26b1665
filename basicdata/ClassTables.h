#pragma once
#include "core/data/Schema.h"

// The category tables of goods, partners and departments.
void declareClassTables(Schema::Catalog &c);
