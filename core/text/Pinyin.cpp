/*
 * Turns names into upper-case pinyin search keys by reading their GBK bytes and looking up a
 * syllable number for each double-byte character. ToPinyinInitials walks ready GBK bytes, while
 * NameToPinyinInitials first encodes the text and, if that fails, works character by character
 * with the supplement table. Both append to one output string through the same helpers and cut it
 * to maxLength at the end, since one step may add several characters.
 */
#include "core/text/Pinyin.h"

#include "core/system/TextCodec.h"
#include "core/text/PinyinTables.h"

#include <QList>

#include <algorithm>
#include <array>

namespace {

constexpr int kIndexColumns = 0xFE - 0x40 + 1;   // 191 trail bytes per lead byte
constexpr int kIndexRows = 0xFE - 0x81 + 1;      // 126 lead bytes

// Capitals and small letters of lead 0xA6 read alike; the last is omega.
const char *const kGreek[24] = {"a", "b", "g",  "d", "e", "z", "e", "th", "i", "k",  "l",  "m",
                                "n", "x", "o",  "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

int digitValue(char c)
{
    // Built once, on the first call: the inverse of kDigits, giving each character its position
    // there. ASCII characters outside kDigits map to 0.
    static const std::array<int, 128> values = [] {
        std::array<int, 128> v{};
        for (int i = 0; pinyin::kDigits[i]; ++i)
            v[static_cast<unsigned char>(pinyin::kDigits[i])] = i;
        return v;
    }();
    return values[static_cast<unsigned char>(c) & 0x7F];
}

int number(const char *twoDigits)
{
    // The size without the terminating null, which makes the base 64. "1A" is 1 * 64 + 10 = 74.
    constexpr int base = sizeof(pinyin::kDigits) - 1;
    return digitValue(twoDigits[0]) * base + digitValue(twoDigits[1]);
}

bool isAsciiLetterOrDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void appendSyllable(QString &out, int syllable, int flags)
{
    const char *text = pinyin::kSyllables[syllable];
    // Bit 1 writes the syllable whole, otherwise only its first letter. Syllable 0 is the empty
    // string, so the check of *text keeps a null character out of the result.
    if (flags & 1)
        out += QString::fromLatin1(text).toUpper();
    else if (*text)
        out += QChar::fromLatin1(text[0]).toUpper();
}

void appendMissing(QString &out, int flags)
{
    if (flags & 2)
        out += QLatin1Char('?');
}

void appendSingleByte(QString &out, unsigned char b, int flags)
{
    if (b < 0x80) {
        // Half-width letters are raised to upper case here, unlike the full-width ones under lead
        // 0xA3.
        if ((flags & 4) || isAsciiLetterOrDigit(b))
            out += QChar::fromLatin1(char(b)).toUpper();
        return;
    }
    if (!(flags & 4))
        return;
    // Kept as the code page reads the byte alone (0x80 is the euro); a lone lead byte reads as nothing.
    const QString alone = fromGbk(QByteArray(1, char(b)));
    out += alone.isEmpty() ? QString(QChar::ReplacementCharacter) : alone;
}

void appendDoubleByte(QString &out, unsigned char lead, unsigned char trail, int flags)
{
    switch (lead) {
    case 0xA2:   // numbered symbols
        // An entry may be several characters long. Trail 0xFF fits neither branch and writes
        // nothing.
        if (trail >= 0xA1 && trail <= 0xFE)
            out += QLatin1String(pinyin::kNumberedSymbols[trail - 0xA1]);
        else if (trail < 0xA1)
            appendMissing(out, flags);
        return;
    case 0xA3:   // full-width ASCII keeps its case
        if (trail >= 0xA1 && trail <= 0xFE) {
            // Full-width forms lie 0x80 above their ASCII characters: trail 0xC1 becomes 0x41,
            // "A".
            const unsigned char c = trail - 0x80;
            if ((flags & 4) || isAsciiLetterOrDigit(c))
                out += QChar::fromLatin1(char(c));
        } else {
            appendMissing(out, flags);
        }
        return;
    case 0xA6:   // Greek, always whole
        if (trail >= 0xA1 && trail <= 0xB8)
            out += QString::fromLatin1(kGreek[trail - 0xA1]).toUpper();
        else if (trail >= 0xC1 && trail <= 0xD8)
            out += QString::fromLatin1(kGreek[trail - 0xC1]).toUpper();
        else
            appendMissing(out, flags);
        return;
    default:
        break;
    }
    // The caller guarantees lead >= 0x81 and trail >= 0x40, so neither value is negative. For 0xB0
    // 0xA1 the row is 47 and the column 97, entry 47 * 191 + 97 = 9074, read at offset 18148. A
    // lead or trail of 0xFF falls outside the table and counts as having no reading.
    const int row = lead - 0x81, column = trail - 0x40;
    const int syllable = row < kIndexRows && column < kIndexColumns
                             ? number(pinyin::kIndex + 2 * (row * kIndexColumns + column))
                             : 0;
    if (syllable == 0)
        appendMissing(out, flags);
    else
        appendSyllable(out, syllable, flags);
}

void appendInitials(QString &out, const QByteArray &gbk, int flags, int maxLength)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(gbk.constData());
    const qsizetype size = gbk.size();
    for (qsizetype i = 0; i < size && out.size() < maxLength;) {
        const unsigned char b1 = bytes[i];
        // A lead byte at the very end gets 0 as its partner, which sends it down the single-byte
        // path instead of reading past the data.
        const unsigned char b2 = i + 1 < size ? bytes[i + 1] : 0;
        // When the second byte cannot be a trail, only the first is consumed, and the second is
        // then read as a character of its own.
        if (b1 < 0x81 || b2 < 0x40) {
            appendSingleByte(out, b1, flags);
            ++i;
        } else {
            appendDoubleByte(out, b1, b2, flags);
            i += 2;
        }
    }
}

// The syllable number of an ideograph GBK cannot encode; 0 when the tables give none.
int supplementSyllable(char32_t cp)
{
    const pinyin::SupplementRun *end = pinyin::kSupplement + pinyin::kSupplementRuns;
    // Needs kSupplement sorted by first. upper_bound finds the first run starting after cp, so the
    // run before it is the only candidate; the count check then refuses code points in the gap
    // behind that run.
    const auto *run = std::upper_bound(pinyin::kSupplement, end, cp,
                                       [](char32_t c, const pinyin::SupplementRun &r) { return c < r.first; });
    if (run == pinyin::kSupplement)
        return 0;
    --run;
    const char32_t offset = cp - run->first;
    return offset < char32_t(run->count) ? number(run->readings + 2 * offset) : 0;
}

} // namespace

QString ToPinyinInitials(const QByteArray &gbk, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0)
        return {};
    QString out;
    appendInitials(out, gbk, flags, maxLength);
    return out.left(maxLength);
}

QString NameToPinyinInitials(const QString &name, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0)
        return {};
    const QByteArray whole = toGbk(name);
    // An empty result for a name that is not empty means the conversion failed.
    if (!whole.isEmpty() || name.isEmpty())
        return ToPinyinInitials(whole, flags, maxLength);

    // Some character has no GBK code: convert one character at a time.
    QString out;
    // GBK bytes waiting to be read. They must be flushed before a supplement syllable is appended,
    // or the letters would come out in the wrong order.
    QByteArray pending;
    for (const char32_t cp : name.toUcs4()) {
        const QByteArray code = toGbk(QString::fromUcs4(&cp, 1));
        if (!code.isEmpty()) {
            pending += code;
            continue;
        }
        const int syllable = supplementSyllable(cp);
        if (syllable == 0) {
            pending += '?';   // what the code page writes for a character it lacks
            continue;
        }
        appendInitials(out, pending, flags, maxLength);
        pending.clear();
        appendSyllable(out, syllable, flags);
    }
    appendInitials(out, pending, flags, maxLength);
    return out.left(maxLength);
}

QString NameToIMCode(const QString &name) { return NameToPinyinInitials(name, 2, 255); }

QString StoredIMCode(const QString &imCode) { return imCode.left(kIMCodeWidth); }
