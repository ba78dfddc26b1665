/*
 * Offers the call that declares the warehouse bill tables in a schema catalog.
 */
#pragma once
#include "core/data/Schema.h"

void declareWarehouseTables(Schema::Catalog &c);
