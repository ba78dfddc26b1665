#pragma once
#include "core/Schema.h"

void declareWarehouseTables(Schema::Catalog &c);
