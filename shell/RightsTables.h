#pragma once
#include "core/Schema.h"

// Operators, the rights catalogue and the operators' rights rows.
void declareRightsTables(Schema::Catalog &c);
