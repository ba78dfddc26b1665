#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <stdexcept>

namespace db {

// Four-place fixed point: a 64-bit count of ten-thousandths. Every money and price value
// passes through this type; rounding is half to even, once per quotient. The range is
// ±99,999,999,999.9999: fifteen digits, which a double (SQLite's REAL) keeps exactly as
// NUMERIC(19,4) does; a conversion, sum, product or quotient beyond it throws
// MoneyRangeError, never wraps or clamps.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;
    static constexpr std::int64_t MaxRaw = 999'999'999'999'999;   // -MaxRaw is the least value

    constexpr Money() = default;
    static constexpr Money fromRaw(std::int64_t raw) { Money m; m.m_raw = raw; return m; }
    // A non-finite value gives 0; a finite one beyond the range throws.
    static Money fromDouble(double v);
    static Money fromInt(std::int64_t units);
    // The value rounded to four places, false beyond the range or when not finite.
    static bool fromDouble(double v, Money *out);
    // A raw count of ten-thousandths (wider than 64 bits) that fits the range.
    static bool fits(__int128 raw) { return raw >= -(__int128)MaxRaw && raw <= (__int128)MaxRaw; }
    static bool fits(double v);
    // Parses "1234.5678", "-0.5", "1,234.50"; false on anything else and beyond the range.
    static bool parse(const QString &text, Money *out);
    // A number beyond the range, told apart from a text that is no number.
    static bool isOutOfRange(const QString &text);
    // A value read from either engine: NUMERIC text, double, integer or null (0). A stored
    // figure beyond the range throws MoneyRangeError.
    static Money fromVariant(const QVariant &v);
    // The same without the throw: false (out 0) beyond the range, for what only shows a value.
    static bool fromVariant(const QVariant &v, Money *out);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Plain text with the given places (rounded half to even), e.g. "12.30".
    QString toString(int places = 4) const;
    // The value to bind for a NUMERIC(19,4) column.
    QVariant toVariant() const;

    Money operator+(Money o) const { return checked((__int128)m_raw + o.m_raw); }
    Money operator-(Money o) const { return checked((__int128)m_raw - o.m_raw); }
    Money operator-() const { return checked(-(__int128)m_raw); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // The raw count as a Money; throws MoneyRangeError beyond the range.
    static Money checked(__int128 raw);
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

// A figure beyond the money range; a failure of the step that met it, like any other.
class MoneyRangeError : public DbError {
public:
    MoneyRangeError();
    explicit MoneyRangeError(const QString &why);
};

// Rounds a ratio of two integers half to even; throws MoneyRangeError when the result
// does not fit 64 bits.
std::int64_t roundHalfEvenDiv(__int128 num, __int128 den);
// The same without the 64-bit bound.
__int128 roundHalfEvenDiv128(__int128 num, __int128 den);

} // namespace db
