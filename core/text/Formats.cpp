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
