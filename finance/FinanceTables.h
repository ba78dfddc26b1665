#pragma once
#include "core/data/Schema.h"

void declareFinanceTables(Schema::Catalog &c);
// The columns of income, expense and bank bills (called by declareFinanceTables).
void declareMoneyBillColumns(Schema::Catalog &c);
