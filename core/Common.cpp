/*
 * Checks dotted IPv4 text by splitting it at the dots and testing each part.
 */
#include "core/Common.h"

#include <QStringList>

bool IsValidIP(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        // At most three digits keep toInt in range. Leading zeros pass: 010 counts as 10.
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int v = p.toInt();
        if (v > 255 || (i == 0 && v == 0))
            return false;
    }
    return true;
}
