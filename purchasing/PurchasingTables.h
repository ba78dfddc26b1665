#pragma once
#include "core/Schema.h"

void declarePurchasingTables(Schema::Catalog &c);
