#pragma once
#include "core/data/Schema.h"

void declareFinanceTables(Schema::Catalog &c);
