#pragma once
#include <QByteArray>
#include <QString>

// GB2312/GBK conversions through iconv (Qt 6 has no GB codec).
QByteArray toGbk(const QString &text);          // empty on failure
QString fromGbk(const QByteArray &bytes, bool *ok = nullptr);
// Valid UTF-8 is taken as such; anything else is read as GBK.
QString decodeUtf8OrGbk(const QByteArray &bytes);
