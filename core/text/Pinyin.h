#pragma once
#include <QByteArray>
#include <QString>

// Search keys of names: the upper-case pinyin initials (张三 gives ZS).
// Flag bits: 1 whole syllables, 2 "?" for a double-byte character without a reading,
// 4 keep characters other than ASCII letters and digits.
QString ToPinyinInitials(const QByteArray &gbk, int flags, int maxLength);

// The same for a name as typed: it is converted to GBK a character at a time, so an
// ideograph GBK lacks still gives its reading, and any other character GBK lacks reads as
// the code page's "?" (dropped unless flag 4).
QString NameToPinyinInitials(const QString &name, int flags, int maxLength);

// The IMCode of a name as every entry dialog and rebuild stores it (flags 2, up to 255).
QString NameToIMCode(const QString &name);

// The IMCode columns hold 20 characters; longer initials are cut.
inline constexpr int kIMCodeWidth = 20;
QString StoredIMCode(const QString &imCode);
