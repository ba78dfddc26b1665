#include "core/text/Formats.h"

#include <QLocale>

namespace Formats {

void apply()
{
    // The C locale writes "." as decimal point and "," when grouping is asked for; dates
    // and times are always written through the fixed formats above.
    QLocale fixed = QLocale::c();
    fixed.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(fixed);
}

QDate parseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), Date);
}

} // namespace Formats

QString MakeFloatMask(int decimals)
{
    return QStringLiteral("0.") + QString(qMax(0, decimals), QLatin1Char('0'));
}

int CountDecimals(const QString &mask)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    return dot < 0 ? int(mask.size()) : int(mask.size()) - dot - 1;
}
