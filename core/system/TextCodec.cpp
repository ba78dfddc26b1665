/*
 * Converts between QString and GBK bytes, with UTF-8 as the form handed to and taken from iconv.
 * Both directions share one conversion routine that yields a whole result or none. decodeUtf8OrGbk
 * builds on them, reading bytes as GBK only after a strict UTF-8 decode has reported an error.
 */
#include "core/system/TextCodec.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace {
QByteArray convert(const char *to, const char *from, const QByteArray &in, bool *ok)
{
    if (ok) *ok = false;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return {};
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // On failure the partly filled buffer is dropped, so no truncated text gets out.
    if (r == size_t(-1))
        return {};
    out.resize(out.size() - int(dstLeft));
    if (ok) *ok = true;
    return out;
}
} // namespace

QByteArray toGbk(const QString &text)
{
    return convert("GBK", "UTF-8", text.toUtf8(), nullptr);
}

QString fromGbk(const QByteArray &bytes, bool *ok)
{
    bool good = false;
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, &good);
    if (ok) *ok = good;
    return good ? QString::fromUtf8(utf8) : QString();
}

QString decodeUtf8OrGbk(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec(bytes);
    if (!dec.hasError())
        return s;
    bool ok = false;
    QString g = fromGbk(bytes, &ok);
    // Bytes valid in neither encoding still give text, with replacement characters where UTF-8
    // decoding fails.
    return ok ? g : QString::fromUtf8(bytes);
}
