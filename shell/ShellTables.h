#pragma once
#include "core/Schema.h"

void declareShellTables(Schema::Catalog &c);
