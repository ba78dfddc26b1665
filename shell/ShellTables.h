/*
 * Declares the company table and the account-list tables in a schema catalogue.
 */
#pragma once
#include "core/data/Schema.h"

void declareShellTables(Schema::Catalog &c);
