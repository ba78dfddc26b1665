#pragma once
#include "core/data/Schema.h"

// Operators, the rights catalogue and the operators' rights rows.
void declareRightsTables(Schema::Catalog &c);
