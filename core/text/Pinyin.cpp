#include "core/text/Pinyin.h"

// Stand-in until the reading tables arrive: ASCII letters and digits only.
QString ToPinyinInitials(const QByteArray &gbk, int flags, int maxLength)
{
    if (flags < 0)
        return {};
    QString out;
    for (char c : gbk) {
        if (QChar::fromLatin1(c).isLetterOrNumber() && static_cast<unsigned char>(c) < 0x80)
            out += QChar::fromLatin1(c).toUpper();
    }
    return out.left(maxLength);
}

QString NameToIMCode(const QString &name) { return ToPinyinInitials(name.toLatin1(), 2, 255); }
