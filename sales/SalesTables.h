#pragma once
#include "core/Schema.h"

void declareSalesTables(Schema::Catalog &c);
