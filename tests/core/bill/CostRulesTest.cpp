/*
 * Each case passes five decimal texts and an expected result through m() into CostRules, by way of
 * adding or removing, and compares the money that comes back. The table covers ordinary averages,
 * rounding and the cases where the stock is zero or becomes zero. A separate test feeds ordered
 * and arrived totals to OrderFulfilment and checks the state text.
 */
#include "core/bill/CostRules.h"
#include "core/bill/OrderFulfilment.h"
#include "tests/core/MoneyText.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. The figures are kept as text so that m() builds them as exact decimals;
// adding picks which of the two rules receives them.
struct CostCase {
    const char *what;
    bool adding;
    const char *Q, *C, *q, *A, *P;
    const char *cost;
};

class CostRulesTest : public ::testing::TestWithParam<CostCase> {};

TEST_P(CostRulesTest, NewUnitCost)
{
    const CostCase &k = GetParam();
    const Money got = k.adding ? CostRules::adding(m(k.Q), m(k.C), m(k.q), m(k.A), m(k.P))
                               : CostRules::removing(m(k.Q), m(k.C), m(k.q), m(k.A), m(k.P));
    EXPECT_EQ(got, m(k.cost)) << k.what << ": " << got.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, CostRulesTest, ::testing::Values(
    CostCase{"receipt into stock", true, "10", "5", "5", "40", "8", "6"},
    CostCase{"exact half goes to the even digit", true, "1", "0.2469", "1", "0", "0", "0.1234"},
    CostCase{"odd half rounds up", true, "1", "0.2471", "1", "0", "0", "0.1236"},
    CostCase{"negative stock filled to zero keeps the cost", true, "-5", "3", "5", "20", "4", "3"},
    CostCase{"no stock takes the line price", true, "0", "7", "4", "10", "2.5", "2.5"},
    CostCase{"negative stock made positive", true, "-2", "4", "6", "30", "5", "5.5"},
    CostCase{"a quotient below zero stays as it is", true, "-5", "3", "2", "20", "10", "-1.6667"},
    CostCase{"no stock takes even a negative price", true, "0", "3", "2", "-4", "-2", "-2"},
    CostCase{"negative line lowers stock", true, "10", "5", "-2", "-20", "10", "3.75"},
    CostCase{"return from stock", false, "15", "6", "5", "40", "8", "5"},
    CostCase{"return of everything keeps the cost", false, "5", "8", "5", "40", "8", "8"},
    CostCase{"return without stock takes the price", false, "0", "0", "3", "7.5", "2.5", "2.5"},
    CostCase{"return past the stock", false, "2", "10", "5", "60", "12", "13.3333"},
    CostCase{"return above the average goes below zero", false, "10", "5", "5", "60", "12", "-2"},
    CostCase{"un-audit down to nothing keeps the cost", false, "15", "6", "15", "90", "6", "6"}));

TEST(DeliveryState, FollowsTheTotals)
{
    EXPECT_EQ(OrderFulfilment::deliveryState(m("10"), m("0")), QStringLiteral("未到货"));
    EXPECT_EQ(OrderFulfilment::deliveryState(m("10"), m("4")), QStringLiteral("部份到货"));
    EXPECT_EQ(OrderFulfilment::deliveryState(m("10"), m("10")), QStringLiteral("全部到货"));
    EXPECT_EQ(OrderFulfilment::deliveryState(m("10"), m("12")), QStringLiteral("全部到货"));
    // A total below zero, as returns can leave it, counts as nothing arrived.
    EXPECT_EQ(OrderFulfilment::deliveryState(m("10"), m("-1")), QStringLiteral("未到货"));
}

} // namespace
