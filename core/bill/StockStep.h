#pragma once
#include "core/bill/BillDef.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QVariantMap>
#include <functional>
#include <vector>

// The unit cost after a line moves stock: old quantity and cost (read under the row lock), the
// line's quantity as the rule counts it (adding: what joins the stock; removing: what leaves
// it; negative on a negative line), amount and discounted price. The sides are the adding and
// removing rules of CostRules; a test may put its own in, and an empty rule puts them back.
using CostRule = std::function<db::Money(double oldQty, db::Money oldCost, double qty,
                                         db::Money amount, db::Money price)>;
void setCostRule(StockLeg::Cost side, CostRule rule);

// Carries a bill's stock legs out inside the caller's transaction: creates the missing stock
// rows once, locks the bill's rows in (StockID, SpCode) order so that two audits sharing
// goods never deadlock, then applies the lines in SH order with relative quantity updates.
// `direction` is +1 at audit and -1 at un-audit. A quantity-only leg never touches SpMoney.
void postStock(db::Connection &c, const BillDef &def, const QVariantMap &header,
               const std::vector<QVariantMap> &lines, int direction);

// Quantities are stored as floating point; postings use them rounded to four places.
double roundQty(double q);
