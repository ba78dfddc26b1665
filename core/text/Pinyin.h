#pragma once
#include <QByteArray>
#include <QString>

// Search keys of names: the upper-case pinyin initials (张三 gives ZS).
// Flag bits: 1 whole syllables, 2 "?" for a double-byte character without a reading,
// 4 keep characters other than ASCII letters and digits.
QString ToPinyinInitials(const QByteArray &gbk, int flags, int maxLength);

// The IMCode of a name as every entry dialog and rebuild stores it (flags 2, up to 255).
QString NameToIMCode(const QString &name);
