#include "platform/db/Money.h"

#include <gtest/gtest.h>

using db::Money;

TEST(Money, ParsesAndPrintsFourPlaces)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"0", "0.0000"},         {"12.3", "12.3000"},       {"-0.5", "-0.5000"},
        {"1,234.56789", "1234.5679"}, {"0.00005", "0.0000"}, {"0.00015", "0.0002"},
        {"922337203685477", "922337203685477.0000"},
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
