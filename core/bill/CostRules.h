#pragma once
#include "platform/db/Money.h"

// Moving-average cost of a stock row. Q and C are the row's quantity and unit cost before the
// line, q the line's quantity (as written on the bill, so it may be negative), A its amount
// and P its discounted price. Quantities are four-place values, so a float remainder never
// becomes a divisor; the quotient is taken on the exact numerator and rounded once, half to
// even. A quotient below zero stays as it is, so that an un-audit undoes its audit and Q x C
// stays the stock's value.
namespace CostRules {

// Stock in (receipt audit, return un-audit): (C x Q + A) / (Q + q); the line's price when Q
// is 0; C when Q + q is 0.
db::Money adding(db::Money Q, db::Money C, db::Money q, db::Money A, db::Money P);
// Stock out of purchased goods (receipt un-audit, return audit): (C x Q - A) / (Q - q); the
// line's price when Q is 0; C when Q - q is 0.
db::Money removing(db::Money Q, db::Money C, db::Money q, db::Money A, db::Money P);

} // namespace CostRules
