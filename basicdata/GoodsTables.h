#pragma once
#include "core/data/Schema.h"

// Goods (ZlSpInfo), customer and category prices, and the goods code column of every table
// that names goods.
void declareGoodsTables(Schema::Catalog &c);

// The tables of every registered bill type whose rows name goods by SpCode and so forbid
// deleting the goods item.
QStringList goodsUsageTables();
