#pragma once
#include "core/Schema.h"

void declareFinanceTables(Schema::Catalog &c);
