#pragma once

struct BillDef;
namespace Schema { class Catalog; }

// The header and lines tables of a bill type on the stock line layout, as its description
// gives them: the handler, summary and remark, in/out type and warehouse columns of its form,
// and a figure column for every figure of its lines. Declaring again adds only what is missing.
void declareStockBillTables(Schema::Catalog &c, const BillDef &d);
