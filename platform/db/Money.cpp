#include "platform/db/Money.h"

#include <cmath>

namespace db {

std::int64_t roundHalfEvenDiv(__int128 num, __int128 den)
{
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) { r += den; q -= 1; }           // floor division
    __int128 twice = r * 2;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += 1;
    return static_cast<std::int64_t>(q);
}

Money Money::fromDouble(double v)
{
    if (!std::isfinite(v))
        return {};
    // Doubles read from SQLite carry binary noise; go through the shortest text form so
    // that 0.1 + 0.2 stored as 0.30000000000000004 reads as 0.3.
    Money m;
    if (parse(QString::number(v, 'f', 8), &m))
        return m;
    return fromRaw(static_cast<std::int64_t>(std::nearbyint(v * Scale)));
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
            if (!ok || std::fabs(d) > 9.0e14) return false;
            *out = fromRaw(static_cast<std::int64_t>(std::nearbyint(d * Scale)));
            return true;
        }
        if (!c.isDigit() || c.unicode() > '9') return false;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            if (whole > (__int128)922337203685477LL) return false;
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
    *out = fromRaw(static_cast<std::int64_t>(raw));
    return true;
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default: {
        Money m;
        if (parse(v.toString(), &m))
            return m;
        return {};
    }
    }
}

QString Money::toString(int places) const
{
    places = std::clamp(places, 0, 4);
    const Money r = round(places);
    std::int64_t raw = r.m_raw;
    const bool neg = raw < 0;
    if (neg) raw = -raw;
    const std::int64_t whole = raw / Scale;
    std::int64_t frac = raw % Scale;
    QString s = QString::number(whole);
    if (places > 0) {
        for (int k = places; k < 4; ++k) frac /= 10;
        s += QLatin1Char('.') + QString::number(frac).rightJustified(places, QLatin1Char('0'));
    }
    return (neg && (whole != 0 || frac != 0)) ? QLatin1Char('-') + s : s;
}

QVariant Money::toVariant() const { return toString(4); }

Money Money::mul(double factor) const
{
    Money f = fromDouble(factor);
    return mul(f);
}

Money Money::mul(Money o) const
{
    return fromRaw(roundHalfEvenDiv((__int128)m_raw * o.m_raw, Scale));
}

Money Money::div(Money o) const
{
    return fromRaw(roundHalfEvenDiv((__int128)m_raw * Scale, o.m_raw));
}

Money Money::round(int places) const
{
    places = std::clamp(places, 0, 4);
    std::int64_t unit = 1;
    for (int k = places; k < 4; ++k) unit *= 10;
    if (unit == 1) return *this;
    return fromRaw(roundHalfEvenDiv(m_raw, unit) * unit);
}

} // namespace db
