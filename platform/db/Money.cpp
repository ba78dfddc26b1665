#include "platform/db/Money.h"

#include <charconv>
#include <cmath>

namespace db {

MoneyRangeError::MoneyRangeError() : DbError(QStringLiteral("数值超出范围。")) {}
MoneyRangeError::MoneyRangeError(const QString &why) : DbError(why) {}

__int128 roundHalfEvenDiv128(__int128 num, __int128 den)
{
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) { r += den; q -= 1; }           // floor division
    __int128 twice = r * 2;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += 1;
    return q;
}

std::int64_t roundHalfEvenDiv(__int128 num, __int128 den)
{
    const __int128 q = roundHalfEvenDiv128(num, den);
    if (q > INT64_MAX || q < INT64_MIN)
        throw MoneyRangeError();
    return static_cast<std::int64_t>(q);
}

Money Money::checked(__int128 raw)
{
    if (!fits(raw))
        throw MoneyRangeError();
    return fromRaw(static_cast<std::int64_t>(raw));
}

Money Money::fromInt(std::int64_t units) { return checked((__int128)units * Scale); }

bool Money::fits(double v)
{
    // A first sieve only: the check on the rounded raw count decides.
    return std::isfinite(v) && std::fabs(v) < double(MaxRaw / Scale + 1);
}

bool Money::fromDouble(double v, Money *out)
{
    if (!fits(v))
        return false;
    // A figure of at most four places, as nearly all are, scales to a whole number; below a
    // million its binary noise stays far under the eighth place, so the text form below would
    // give that same number.
    if (std::fabs(v) < 1e6) {
        const double scaled = v * double(Scale);
        if (scaled == std::nearbyint(scaled)) {
            *out = fromRaw(static_cast<std::int64_t>(scaled));
            return true;
        }
    }
    // Doubles read from SQLite carry binary noise; go through the text form on eight places
    // so that 0.1 + 0.2 stored as 0.30000000000000004 reads as 0.3 (without a QString: every
    // posting line passes here).
    char buf[48];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8);
    if (ec != std::errc())
        return parse(QString::number(v, 'f', 8), out);
    const char *p = buf;
    const bool neg = *p == '-';
    if (neg)
        ++p;
    __int128 whole = 0, frac = 0;
    for (; p < end && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    int fracDigits = 0;
    if (p < end)
        for (++p; p < end; ++p, ++fracDigits)
            frac = frac * 10 + (*p - '0');
    if (whole > MaxRaw / Scale)
        return false;
    __int128 den = 1;
    for (int k = 0; k < fracDigits; ++k)
        den *= 10;
    __int128 raw = whole * Scale + (fracDigits ? roundHalfEvenDiv(frac * Scale, den) : 0);
    if (neg)
        raw = -raw;
    if (!fits(raw))
        return false;
    *out = fromRaw(static_cast<std::int64_t>(raw));
    return true;
}

Money Money::fromDouble(double v)
{
    if (!std::isfinite(v))
        return {};
    Money m;
    if (!fromDouble(v, &m))
        throw MoneyRangeError();
    return m;
}

bool Money::isOutOfRange(const QString &text)
{
    Money m;
    if (parse(text, &m))
        return false;
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && !std::isnan(d);
}

bool Money::parse(const QString &text, Money *out)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return false;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool seenDigit = false, seenPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint) return false;
            seenPoint = true;
            continue;
        }
        if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
            // Exponent form (rare, from doubles): fall back to the double path.
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok || !fits(d)) return false;
            const __int128 raw = static_cast<__int128>(std::nearbyint(d * Scale));
            if (!fits(raw)) return false;
            *out = fromRaw(static_cast<std::int64_t>(raw));
            return true;
        }
        if (!c.isDigit() || c.unicode() > '9') return false;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            if (whole > MaxRaw / Scale) return false;
        } else if (fracDigits < 30) {
            frac = frac * 10 + d;
            ++fracDigits;
        }
    }
    if (!seenDigit) return false;
    __int128 den = 1;
    for (int k = 0; k < fracDigits; ++k) den *= 10;
    std::int64_t fracRaw = fracDigits ? roundHalfEvenDiv(frac * Scale, den) : 0;
    __int128 raw = whole * Scale + fracRaw;
    if (neg) raw = -raw;
    if (!fits(raw)) return false;
    *out = fromRaw(static_cast<std::int64_t>(raw));
    return true;
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A stored figure beyond the range (damaged books, or one written before the range was
    // what both engines keep exactly) is refused, never read as a bound or as garbage.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return checked((__int128)v.toLongLong() * Scale);
    case QMetaType::ULongLong:
        return checked((__int128)v.toULongLong() * Scale);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return Money();
        Money m;
        if (!fromDouble(d, &m))
            throw MoneyRangeError();
        return m;
    }
    default: {
        Money m;
        const QString text = v.toString();
        if (parse(text, &m))
            return m;
        if (isOutOfRange(text))
            throw MoneyRangeError();
        return Money();
    }
    }
}

bool Money::fromVariant(const QVariant &v, Money *out)
{
    try {
        *out = fromVariant(v);
        return true;
    } catch (const MoneyRangeError &) {
        *out = Money();
        return false;
    }
}

QString Money::toString(int places) const
{
    places = std::clamp(places, 0, 4);
    const Money r = round(places);
    // Written into a buffer and made a string once: figures are shown and bound by the row.
    const bool neg = r.m_raw < 0;
    const std::uint64_t u = neg ? std::uint64_t(0) - std::uint64_t(r.m_raw) : std::uint64_t(r.m_raw);
    const std::uint64_t whole = u / std::uint64_t(Scale);
    unsigned frac = unsigned(u % std::uint64_t(Scale));
    char buf[32];
    char *p = buf;
    if (neg && u != 0)
        *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, whole).ptr;
    if (places > 0) {
        for (int k = places; k < 4; ++k)
            frac /= 10;
        *p++ = '.';
        for (int k = places - 1; k >= 0; --k) {
            p[k] = char('0' + frac % 10);
            frac /= 10;
        }
        p += places;
    }
    return QString::fromLatin1(buf, p - buf);
}

QVariant Money::toVariant() const { return toString(4); }

Money Money::mul(double factor) const
{
    Money f = fromDouble(factor);
    return mul(f);
}

Money Money::mul(Money o) const
{
    return checked(roundHalfEvenDiv128((__int128)m_raw * o.m_raw, Scale));
}

Money Money::div(Money o) const
{
    return checked(roundHalfEvenDiv128((__int128)m_raw * Scale, o.m_raw));
}

Money Money::round(int places) const
{
    places = std::clamp(places, 0, 4);
    std::int64_t unit = 1;
    for (int k = places; k < 4; ++k) unit *= 10;
    if (unit == 1) return *this;
    return checked(roundHalfEvenDiv128(m_raw, unit) * unit);
}

} // namespace db
