#pragma once
#include "core/Schema.h"

// The category tables of goods, partners and departments.
void declareClassTables(Schema::Catalog &c);
