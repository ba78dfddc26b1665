#pragma once
#include "core/Schema.h"

void declareProductionTables(Schema::Catalog &c);
