#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The fixed display formats of the whole run, whatever the machine's regional settings.
namespace Formats {
inline const QString Date = QStringLiteral("yyyy-MM-dd");
inline const QString Time = QStringLiteral("hh:mm:ss");
inline const QString DateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");
inline const QString CurrencySign = QStringLiteral("￥");
inline constexpr QChar ThousandsSeparator = QLatin1Char(',');
inline constexpr QChar DecimalSeparator = QLatin1Char('.');

// Makes Qt's default locale the fixed one, so conversions never follow the system.
void apply();

inline QString date(const QDate &d) { return d.toString(Date); }
inline QString time(const QTime &t) { return t.toString(Time); }
inline QString dateTime(const QDateTime &dt) { return dt.toString(DateTime); }
QDate parseDate(const QString &text);          // invalid when not "yyyy-mm-dd"
} // namespace Formats

// Display masks of a count of decimal places: 0 gives "0.", 2 gives "0.00".
QString MakeFloatMask(int decimals);
// The places of a mask: the characters after its first "." (all of them without one).
int CountDecimals(const QString &mask);
