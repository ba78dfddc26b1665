/*
 * Entry point that adds the sales tables to a schema catalog.
 */
#pragma once
#include "core/data/Schema.h"

void declareSalesTables(Schema::Catalog &c);
