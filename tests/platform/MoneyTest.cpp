#include "platform/db/Money.h"

#include <gtest/gtest.h>
#include <cmath>

using db::Money;

TEST(Money, ParsesAndPrintsFourPlaces)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"0", "0.0000"},         {"12.3", "12.3000"},       {"-0.5", "-0.5000"},
        {"1,234.56789", "1234.5679"}, {"0.00005", "0.0000"}, {"0.00015", "0.0002"},
        {"99999999999", "99999999999.0000"},
    };
    for (const auto &c : cases) {
        Money m;
        ASSERT_TRUE(Money::parse(QString::fromLatin1(c.in), &m)) << c.in;
        EXPECT_EQ(m.toString(4), QString::fromLatin1(c.out)) << c.in;
    }
    Money m;
    for (const char *bad : {"", "abc", "1.2.3", "--1", "1e400"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad), &m)) << bad;
}

// Every number of places, signs and the widest figure, as lists and bound values show them.
TEST(Money, PrintsEachNumberOfPlaces)
{
    const struct {
        std::int64_t raw;
        int places;
        const char *out;
    } cases[] = {
        {123456, 0, "12"},      {123456, 1, "12.3"},   {123456, 2, "12.35"},   {123456, 3, "12.346"},
        {123456, 4, "12.3456"}, {-123456, 2, "-12.35"}, {-50, 2, "0.00"},       {-51, 2, "-0.01"},
        {-5000, 0, "0"},        {-15000, 0, "-2"},      {7, 4, "0.0007"},       {-7, 4, "-0.0007"},
        {999999999999999, 4, "99999999999.9999"},     {-999999999999900, 2, "-99999999999.99"},
        {0, 9, "0.0000"},       {0, -1, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).toString(c.places), QString::fromLatin1(c.out)) << c.raw << " " << c.places;
}

TEST(Money, RoundsHalfToEvenOnce)
{
    // 2.5 / 1 at 0 places -> 2, 3.5 -> 4; a quotient rounds once: 10 / 3 = 3.3333
    EXPECT_EQ(Money::fromDouble(2.5).round(0).toString(0), "2");
    EXPECT_EQ(Money::fromDouble(3.5).round(0).toString(0), "4");
    EXPECT_EQ(Money::fromInt(10).div(Money::fromInt(3)).toString(), "3.3333");
    EXPECT_EQ(Money::fromRaw(5).mul(Money::fromRaw(5000)).raw(), 2);   // 0.0005*0.5=0.00025 -> 0.0002
    // Binary noise from a double sum reads as the decimal it stands for.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).toString(), "0.3000");
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("19.9950"))).toString(2), "20.00");
    EXPECT_EQ(Money::fromVariant(QVariant()).raw(), 0);
}

TEST(Money, NothingBeyondTheRangeWrapsOrPassesAsAValue)
{
    const Money max = Money::fromRaw(Money::MaxRaw), least = -max;
    Money m;
    // The bounds themselves parse and print exactly; a ten-thousandth more is refused.
    ASSERT_TRUE(Money::parse(QStringLiteral("99999999999.9999"), &m));
    EXPECT_EQ(m, max);
    ASSERT_TRUE(Money::parse(QStringLiteral("-99999999999.9999"), &m));
    EXPECT_EQ(m, least);
    for (const char *beyond : {"100000000000", "-100000000000", "99999999999.99995", "999999999999999",
                               "922337203685477.5807", "1e16", "-1e15", "10000000000000000"}) {
        EXPECT_FALSE(Money::parse(QString::fromLatin1(beyond), &m)) << beyond;
        EXPECT_TRUE(Money::isOutOfRange(QString::fromLatin1(beyond))) << beyond;
        EXPECT_THROW(Money::fromDouble(QString::fromLatin1(beyond).toDouble()), db::MoneyRangeError) << beyond;
        EXPECT_FALSE(Money::fromDouble(QString::fromLatin1(beyond).toDouble(), &m)) << beyond;
    }
    EXPECT_FALSE(Money::isOutOfRange(QStringLiteral("abc")));
    EXPECT_FALSE(Money::isOutOfRange(QStringLiteral("12.5")));

    // Sums, differences, products, quotients and roundings that leave the range throw.
    const Money one = Money::fromInt(1), e8 = Money::fromInt(100000000);
    EXPECT_THROW(max + Money::fromRaw(1), db::MoneyRangeError);
    EXPECT_THROW(least - Money::fromRaw(1), db::MoneyRangeError);
    EXPECT_THROW(e8.mul(e8), db::MoneyRangeError);                     // 10^16
    EXPECT_THROW(max.div(Money::fromRaw(5000)), db::MoneyRangeError);  // ÷ 0.5
    EXPECT_THROW(max.round(0), db::MoneyRangeError);
    EXPECT_THROW(Money::fromInt(100000000000), db::MoneyRangeError);
    EXPECT_THROW(db::roundHalfEvenDiv((__int128)INT64_MAX * 4, 2), db::MoneyRangeError);
    Money sum = max - one;
    EXPECT_THROW(sum += one + one, db::MoneyRangeError);
    EXPECT_EQ(sum, max - one);   // a refused sum leaves the value as it was
    EXPECT_EQ(max.mul(one), max);
    EXPECT_EQ(least.div(-one), max);

    // What the books hold beyond the range (damaged, or written when the range was wider)
    // is refused, never read as a bound or as garbage.
    for (const QVariant &stored : {QVariant(922337203685477.5807), QVariant(-1e300), QVariant(qlonglong(-999999999999999)),
                                   QVariant(QStringLiteral("999999999999999.9999")), QVariant(1e300 * 1e300)})
        EXPECT_THROW(Money::fromVariant(stored), db::MoneyRangeError) << stored.toString().toStdString();
    EXPECT_EQ(Money::fromVariant(QStringLiteral("x")), Money());
}

// Every figure of the range survives a double (how SQLite keeps it) exactly, the bounds too.
TEST(Money, FiguresOfTheRangeSurviveADouble)
{
    for (std::int64_t raw : {Money::MaxRaw, Money::MaxRaw - 1, -Money::MaxRaw, Money::MaxRaw / 3, std::int64_t(1),
                             std::int64_t(987654321098765), std::int64_t(-123456789012345)}) {
        const Money m = Money::fromRaw(raw);
        EXPECT_EQ(Money::fromVariant(m.toString().toDouble()), m) << raw;
    }
    // A double reads as its text on eight places, rounded half to even onto four: whole
    // figures and those of four places as well as noise, halves and the large ones.
    for (double v : {0.0, -0.0, 3.0, -7.0, 0.1 + 0.2, 1234.5678, -0.0001, 999999.9999, 0.00005, 0.00015, -0.00025,
                     2.5 / 3, std::nextafter(2.5, 3.0), std::nextafter(2.5, 2.0), 1e6 + 0.00005, 123456789.12345}) {
        Money expected, m;
        ASSERT_TRUE(Money::parse(QString::number(v, 'f', 8), &expected)) << v;
        ASSERT_TRUE(Money::fromDouble(v, &m)) << v;
        EXPECT_EQ(m, expected) << v;
    }
}
