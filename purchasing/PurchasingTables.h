/*
 * Declares the purchase bills' header and line tables in the schema catalog.
 */
#pragma once
#include "core/data/Schema.h"

void declarePurchasingTables(Schema::Catalog &c);
