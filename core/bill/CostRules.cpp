#include "core/bill/CostRules.h"

namespace CostRules {

namespace {
using db::Money;

Money notNegative(Money m) { return m < Money() ? Money() : m; }

// (C x Q + sign x A) / newQ, the numerator exact in ten-thousandths squared.
Money quotient(Money Q, Money C, Money A, Money newQ, int sign)
{
    const __int128 num = (__int128)C.raw() * Q.raw() + (__int128)sign * A.raw() * Money::Scale;
    return Money::fromRaw(db::roundHalfEvenDiv(num, newQ.raw()));
}
} // namespace

Money adding(Money Q, Money C, Money q, Money A, Money P)
{
    if (Q.isZero())
        return notNegative(P);
    const Money n = Q + q;
    if (n.isZero())
        return notNegative(C);
    const Money r = quotient(Q, C, A, n, +1);
    return r < Money() ? notNegative(P) : r;
}

Money removing(Money Q, Money C, Money q, Money A, Money P)
{
    if (Q.isZero())
        return notNegative(P);
    const Money n = Q - q;
    if (n.isZero())
        return notNegative(C);
    const Money r = quotient(Q, C, A, n, -1);
    return r < Money() ? notNegative(C) : r;
}

} // namespace CostRules
