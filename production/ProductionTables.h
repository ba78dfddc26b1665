/*
 * Adds the production bills' header and line tables to a catalog.
 */
#pragma once
#include "core/data/Schema.h"

void declareProductionTables(Schema::Catalog &c);
