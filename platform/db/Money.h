#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace db {

// Four-place fixed point: a 64-bit count of ten-thousandths. Every money and price value
// passes through this type; rounding is half to even, once per quotient.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t raw) { Money m; m.m_raw = raw; return m; }
    static Money fromDouble(double v);
    static Money fromInt(std::int64_t units) { return fromRaw(units * Scale); }
    // Parses "1234.5678", "-0.5", "1,234.50"; false on anything else.
    static bool parse(const QString &text, Money *out);
    // A value read from either engine: NUMERIC text, double, integer or null (0).
    static Money fromVariant(const QVariant &v);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Plain text with the given places (rounded half to even), e.g. "12.30".
    QString toString(int places = 4) const;
    // The value to bind for a NUMERIC(19,4) column.
    QVariant toVariant() const;

    Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money operator-() const { return fromRaw(-m_raw); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    // Products and quotients are rounded once to four places.
    Money mul(double factor) const;
    Money mul(Money o) const;
    Money div(Money o) const;   // o must not be zero
    Money round(int places) const;
    bool isZero() const { return m_raw == 0; }
    auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_raw = 0;
};

// Rounds a ratio of two integers half to even.
std::int64_t roundHalfEvenDiv(__int128 num, __int128 den);

} // namespace db
