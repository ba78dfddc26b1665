#include "core/bill/CostRules.h"

namespace CostRules {

namespace {
using db::Money;

// (C x Q + sign x A) / newQ, the numerator exact in ten-thousandths squared.
Money quotient(Money Q, Money C, Money A, Money newQ, int sign)
{
    const __int128 num = (__int128)C.raw() * Q.raw() + (__int128)sign * A.raw() * Money::Scale;
    return Money::checked(db::roundHalfEvenDiv128(num, newQ.raw()));
}

Money rule(Money Q, Money C, Money n, Money A, Money P, int sign)
{
    if (Q.isZero())
        return P;
    if (n.isZero())
        return C;
    return quotient(Q, C, A, n, sign);
}
} // namespace

Money adding(Money Q, Money C, Money q, Money A, Money P) { return rule(Q, C, Q + q, A, P, +1); }

Money removing(Money Q, Money C, Money q, Money A, Money P) { return rule(Q, C, Q - q, A, P, -1); }

} // namespace CostRules
