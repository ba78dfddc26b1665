/*
 * Finds the ToUnicode maps a PDF refers to, replaces the radicals in their destinations and puts
 * each changed map back uncompressed. The public function locates a map object, unpacks its stream
 * and hands the text to mendCMap, which answers with a whole new CMap or with nothing when the map
 * can stay. A new map moves the bytes behind it, so the cross-reference table is built last, from
 * the places where the objects then stand. When the file lacks the structure this expects, the
 * input bytes come back, and maps already replaced in the working copy are dropped with it.
 */
#include "platform/report/PdfText.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <map>
#include <set>
#include <vector>
#include <zlib.h>

namespace report {

namespace {

// Radicals and the unified ideographs they stand for (Unicode's EquivalentUnifiedIdeograph).
constexpr std::pair<char32_t, char32_t> Radicals[] = {
    {0x2E81, 0x5382}, {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E84, 0x4E59}, {0x2E85, 0x4EBB}, {0x2E86, 0x5182},
    {0x2E87, 0x20628}, {0x2E88, 0x5200}, {0x2E89, 0x5202}, {0x2E8A, 0x535C}, {0x2E8B, 0x353E}, {0x2E8C, 0x5C0F},
    {0x2E8D, 0x5C0F}, {0x2E8E, 0x5140}, {0x2E8F, 0x5C23}, {0x2E90, 0x5C22}, {0x2E91, 0x21BC2}, {0x2E92, 0x5DF3},
    {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E95, 0x2B739}, {0x2E96, 0x5FC4}, {0x2E97, 0x5FC3}, {0x2E98, 0x624C},
    {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9C, 0x65E5}, {0x2E9D, 0x6708}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD},
    {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA2, 0x6C3A}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA5, 0x722B},
    {0x2EA6, 0x4E2C}, {0x2EA7, 0x725B}, {0x2EA8, 0x72AD}, {0x2EA9, 0x738B}, {0x2EAA, 0x24D14}, {0x2EAB, 0x76EE},
    {0x2EAC, 0x793A}, {0x2EAD, 0x793B}, {0x2EAE, 0x25AD7}, {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53},
    {0x2EB2, 0x7F52}, {0x2EB3, 0x34C1}, {0x2EB4, 0x5197}, {0x2EB5, 0x2626B}, {0x2EB6, 0x7F8A}, {0x2EB7, 0x2634C},
    {0x2EB8, 0x2634B}, {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBB, 0x807F}, {0x2EBC, 0x8089}, {0x2EBD, 0x26951},
    {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC0, 0x8279}, {0x2EC1, 0x864E}, {0x2EC2, 0x8864}, {0x2EC3, 0x8980},
    {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC7, 0x278B2}, {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D},
    {0x2ECA, 0x27FB7}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ECD, 0x8FB6}, {0x2ECE, 0x8FB6}, {0x2ECF, 0x9091},
    {0x2ED0, 0x9485}, {0x2ED1, 0x9577}, {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED5, 0x28E0F},
    {0x2ED6, 0x961D}, {0x2ED7, 0x96E8}, {0x2ED8, 0x9752}, {0x2ED9, 0x97E6}, {0x2EDA, 0x9875}, {0x2EDB, 0x98CE},
    {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDE, 0x2967F}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963}, {0x2EE1, 0x29810},
    {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364},
    {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EED, 0x6B6F},
    {0x2EEE, 0x9F7F}, {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2EF3, 0x9F9F},
    {0x2F00, 0x4E00}, {0x2F01, 0x4E28}, {0x2F02, 0x4E36}, {0x2F03, 0x4E3F}, {0x2F04, 0x4E59}, {0x2F05, 0x4E85},
    {0x2F06, 0x4E8C}, {0x2F07, 0x4EA0}, {0x2F08, 0x4EBA}, {0x2F09, 0x513F}, {0x2F0A, 0x5165}, {0x2F0B, 0x516B},
    {0x2F0C, 0x5182}, {0x2F0D, 0x5196}, {0x2F0E, 0x51AB}, {0x2F0F, 0x51E0}, {0x2F10, 0x51F5}, {0x2F11, 0x5200},
    {0x2F12, 0x529B}, {0x2F13, 0x52F9}, {0x2F14, 0x5315}, {0x2F15, 0x531A}, {0x2F16, 0x5338}, {0x2F17, 0x5341},
    {0x2F18, 0x535C}, {0x2F19, 0x5369}, {0x2F1A, 0x5382}, {0x2F1B, 0x53B6}, {0x2F1C, 0x53C8}, {0x2F1D, 0x53E3},
    {0x2F1E, 0x56D7}, {0x2F1F, 0x571F}, {0x2F20, 0x58EB}, {0x2F21, 0x5902}, {0x2F22, 0x590A}, {0x2F23, 0x5915},
    {0x2F24, 0x5927}, {0x2F25, 0x5973}, {0x2F26, 0x5B50}, {0x2F27, 0x5B80}, {0x2F28, 0x5BF8}, {0x2F29, 0x5C0F},
    {0x2F2A, 0x5C22}, {0x2F2B, 0x5C38}, {0x2F2C, 0x5C6E}, {0x2F2D, 0x5C71}, {0x2F2E, 0x5DDB}, {0x2F2F, 0x5DE5},
    {0x2F30, 0x5DF1}, {0x2F31, 0x5DFE}, {0x2F32, 0x5E72}, {0x2F33, 0x5E7A}, {0x2F34, 0x5E7F}, {0x2F35, 0x5EF4},
    {0x2F36, 0x5EFE}, {0x2F37, 0x5F0B}, {0x2F38, 0x5F13}, {0x2F39, 0x5F50}, {0x2F3A, 0x5F61}, {0x2F3B, 0x5F73},
    {0x2F3C, 0x5FC3}, {0x2F3D, 0x6208}, {0x2F3E, 0x6236}, {0x2F3F, 0x624B}, {0x2F40, 0x652F}, {0x2F41, 0x6534},
    {0x2F42, 0x6587}, {0x2F43, 0x6597}, {0x2F44, 0x65A4}, {0x2F45, 0x65B9}, {0x2F46, 0x65E0}, {0x2F47, 0x65E5},
    {0x2F48, 0x66F0}, {0x2F49, 0x6708}, {0x2F4A, 0x6728}, {0x2F4B, 0x6B20}, {0x2F4C, 0x6B62}, {0x2F4D, 0x6B79},
    {0x2F4E, 0x6BB3}, {0x2F4F, 0x6BCB}, {0x2F50, 0x6BD4}, {0x2F51, 0x6BDB}, {0x2F52, 0x6C0F}, {0x2F53, 0x6C14},
    {0x2F54, 0x6C34}, {0x2F55, 0x706B}, {0x2F56, 0x722A}, {0x2F57, 0x7236}, {0x2F58, 0x723B}, {0x2F59, 0x723F},
    {0x2F5A, 0x7247}, {0x2F5B, 0x7259}, {0x2F5C, 0x725B}, {0x2F5D, 0x72AC}, {0x2F5E, 0x7384}, {0x2F5F, 0x7389},
    {0x2F60, 0x74DC}, {0x2F61, 0x74E6}, {0x2F62, 0x7518}, {0x2F63, 0x751F}, {0x2F64, 0x7528}, {0x2F65, 0x7530},
    {0x2F66, 0x758B}, {0x2F67, 0x7592}, {0x2F68, 0x7676}, {0x2F69, 0x767D}, {0x2F6A, 0x76AE}, {0x2F6B, 0x76BF},
    {0x2F6C, 0x76EE}, {0x2F6D, 0x77DB}, {0x2F6E, 0x77E2}, {0x2F6F, 0x77F3}, {0x2F70, 0x793A}, {0x2F71, 0x79B8},
    {0x2F72, 0x79BE}, {0x2F73, 0x7A74}, {0x2F74, 0x7ACB}, {0x2F75, 0x7AF9}, {0x2F76, 0x7C73}, {0x2F77, 0x7CF8},
    {0x2F78, 0x7F36}, {0x2F79, 0x7F51}, {0x2F7A, 0x7F8A}, {0x2F7B, 0x7FBD}, {0x2F7C, 0x8001}, {0x2F7D, 0x800C},
    {0x2F7E, 0x8012}, {0x2F7F, 0x8033}, {0x2F80, 0x807F}, {0x2F81, 0x8089}, {0x2F82, 0x81E3}, {0x2F83, 0x81EA},
    {0x2F84, 0x81F3}, {0x2F85, 0x81FC}, {0x2F86, 0x820C}, {0x2F87, 0x821B}, {0x2F88, 0x821F}, {0x2F89, 0x826E},
    {0x2F8A, 0x8272}, {0x2F8B, 0x8278}, {0x2F8C, 0x864D}, {0x2F8D, 0x866B}, {0x2F8E, 0x8840}, {0x2F8F, 0x884C},
    {0x2F90, 0x8863}, {0x2F91, 0x897E}, {0x2F92, 0x898B}, {0x2F93, 0x89D2}, {0x2F94, 0x8A00}, {0x2F95, 0x8C37},
    {0x2F96, 0x8C46}, {0x2F97, 0x8C55}, {0x2F98, 0x8C78}, {0x2F99, 0x8C9D}, {0x2F9A, 0x8D64}, {0x2F9B, 0x8D70},
    {0x2F9C, 0x8DB3}, {0x2F9D, 0x8EAB}, {0x2F9E, 0x8ECA}, {0x2F9F, 0x8F9B}, {0x2FA0, 0x8FB0}, {0x2FA1, 0x8FB5},
    {0x2FA2, 0x9091}, {0x2FA3, 0x9149}, {0x2FA4, 0x91C6}, {0x2FA5, 0x91CC}, {0x2FA6, 0x91D1}, {0x2FA7, 0x9577},
    {0x2FA8, 0x9580}, {0x2FA9, 0x961C}, {0x2FAA, 0x96B6}, {0x2FAB, 0x96B9}, {0x2FAC, 0x96E8}, {0x2FAD, 0x9751},
    {0x2FAE, 0x975E}, {0x2FAF, 0x9762}, {0x2FB0, 0x9769}, {0x2FB1, 0x97CB}, {0x2FB2, 0x97ED}, {0x2FB3, 0x97F3},
    {0x2FB4, 0x9801}, {0x2FB5, 0x98A8}, {0x2FB6, 0x98DB}, {0x2FB7, 0x98DF}, {0x2FB8, 0x9996}, {0x2FB9, 0x9999},
    {0x2FBA, 0x99AC}, {0x2FBB, 0x9AA8}, {0x2FBC, 0x9AD8}, {0x2FBD, 0x9ADF}, {0x2FBE, 0x9B25}, {0x2FBF, 0x9B2F},
    {0x2FC0, 0x9B32}, {0x2FC1, 0x9B3C}, {0x2FC2, 0x9B5A}, {0x2FC3, 0x9CE5}, {0x2FC4, 0x9E75}, {0x2FC5, 0x9E7F},
    {0x2FC6, 0x9EA5}, {0x2FC7, 0x9EBB}, {0x2FC8, 0x9EC3}, {0x2FC9, 0x9ECD}, {0x2FCA, 0x9ED1}, {0x2FCB, 0x9EF9},
    {0x2FCC, 0x9EFD}, {0x2FCD, 0x9F0E}, {0x2FCE, 0x9F13}, {0x2FCF, 0x9F20}, {0x2FD0, 0x9F3B}, {0x2FD1, 0x9F4A},
    {0x2FD2, 0x9F52}, {0x2FD3, 0x9F8D}, {0x2FD4, 0x9F9C}, {0x2FD5, 0x9FA0},
};

// The search is binary, so Radicals must stay sorted by its first member. A code without an entry
// comes back unchanged: 0x2E9A lands on the entry for 0x2E9B, fails the equality test and is
// returned as it came.
char32_t ideographOf(char32_t c)
{
    const auto *end = std::end(Radicals);
    const auto *it = std::lower_bound(std::begin(Radicals), end, c, [](const auto &p, char32_t v) { return p.first < v; });
    return it != end && it->first == c ? it->second : c;
}

// A destination of the map: UTF-16BE as hex, each radical in it replaced.
QByteArray mended(const QByteArray &hex)
{
    // Decoded as a whole string, not unit by unit, because a destination may hold several
    // characters, and characters beyond 0xFFFF take two units.
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString text;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    // Going through UCS-4 lets a replacement be longer than its radical: 2E87 becomes 0x20628,
    // written as the surrogate pair D841 DE28, so two bytes grow to four.
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const char32_t to = ideographOf(c);
        out += QString::fromUcs4(&to, 1);
    }
    QByteArray be;
    for (const QChar c : out) {
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    // Upper case is relied on by mendCMap, which compares this with the upper-cased original to
    // see whether anything changed.
    return be.toHex().toUpper();
}

// Adds n to a UTF-16BE code given as hex (a range's later destinations).
QByteArray plus(const QByteArray &hex, int n)
{
    // Works from the last byte forward, carrying as in written addition: 00FF plus 1 gives 00 with
    // a carry of 1, then 01, so 0100. A carry out of the first byte is dropped, which keeps the
    // length of the code. With n at 0 only the letter case can change.
    QByteArray bytes = QByteArray::fromHex(hex);
    for (int i = int(bytes.size()) - 1; i >= 0 && n > 0; --i) {
        const int v = uchar(bytes[i]) + n;
        bytes[i] = char(v & 0xFF);
        n = v >> 8;
    }
    return bytes.toHex().toUpper();
}

// The CMap with its mappings written out one by one, every destination mended; empty when
// nothing in it changes.
QByteArray mendCMap(const QByteArray &cmap)
{
    // Group 1 is a hex string, group 3 the kind of a block that opens and group 4 the kind of one
    // that closes. A codespace range matches neither kind, so its hex strings arrive while block
    // is empty and are skipped.
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]|(\\d+) begin(bfchar|bfrange)|end(bfchar|bfrange)"));
    std::vector<std::pair<QByteArray, QByteArray>> pairs;   // source, destination
    // Latin-1 gives one character for each byte, so positions found in text are also byte offsets
    // into cmap, as the final cut needs.
    const QString text = QString::fromLatin1(cmap);
    qsizetype first = -1, last = -1;
    QString block;
    std::vector<QByteArray> tokens;
    bool inArray = false;
    std::vector<QByteArray> array;
    for (auto it = hex.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedLength(3)) {
            // The start of the line holding the first opening, so that its count is replaced too.
            // With no newline before it, lastIndexOf gives -1 and the sum is 0, the start of the
            // map.
            if (first < 0)
                first = text.lastIndexOf(QLatin1Char('\n'), m.capturedStart()) + 1;
            block = m.captured(3);
            tokens.clear();
            continue;
        }
        if (m.capturedLength(4)) {
            // Moved on at each closing, so it ends up behind the last block. Everything from first
            // to last is replaced by the new blocks.
            last = m.capturedEnd();
            block.clear();
            continue;
        }
        if (block.isEmpty())
            continue;
        if (m.captured(0) == QLatin1String("[")) {
            inArray = true;
            array.clear();
            continue;
        }
        if (m.captured(0) == QLatin1String("]")) {
            inArray = false;
            // The array form of a range lists one destination per code. The two tokens are the low
            // and high codes, and the low one alone sets the numbering: low 0003 with destinations
            // 2FA6 and 2EDA gives 0003 to 2FA6 and 0004 to 2EDA. The padding keeps each source as
            // wide as the low code was written, since that width tells a reader how many bytes the
            // code has.
            if (tokens.size() == 2) {
                const int lo = tokens[0].toInt(nullptr, 16);
                for (int i = 0; i < int(array.size()); ++i)
                    pairs.push_back({QByteArray::number(lo + i, 16).rightJustified(tokens[0].size(), '0').toUpper(), array[std::size_t(i)]});
            }
            tokens.clear();
            continue;
        }
        const QByteArray h = m.captured(1).toLatin1();
        if (inArray) {
            array.push_back(h);
            continue;
        }
        tokens.push_back(h);
        if (block == QLatin1String("bfchar") && tokens.size() == 2) {
            pairs.push_back({tokens[0], tokens[1]});
            tokens.clear();
        } else if (block == QLatin1String("bfrange") && tokens.size() == 3) {
            // A range has to be written out because neighbouring radicals do not map to
            // neighbouring ideographs: 0010 to 0012 starting at 2F00 gives 2F00, 2F01 and 2F02,
            // which are mended to 4E00, 4E28 and 4E36. The limit on hi - lo bounds the number of
            // pairs one range can add; a wider range adds none.
            const int lo = tokens[0].toInt(nullptr, 16), hi = tokens[1].toInt(nullptr, 16);
            for (int g = lo; g <= hi && hi - lo < 65536; ++g)
                pairs.push_back({QByteArray::number(g, 16).rightJustified(tokens[0].size(), '0').toUpper(), plus(tokens[2], g - lo)});
            tokens.clear();
        }
    }
    // Without both an opening and a closing there is no span to replace, and the empty result
    // tells the caller to keep the map.
    if (first < 0 || last < 0)
        return {};
    // Compared in upper case, so that a map written in lower-case hex does not count as changed
    // for that alone.
    bool changed = false;
    for (auto &[source, destination] : pairs) {
        const QByteArray m = mended(destination);
        changed = changed || m != destination.toUpper();
        destination = m;
    }
    if (!changed)
        return {};
    // A CMap block may hold at most 100 entries, so 250 pairs become blocks of 100, 100 and 50.
    // Ranges come out as single characters too, which is why the new map can be much longer than
    // the old.
    QByteArray body;
    for (std::size_t i = 0; i < pairs.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, pairs.size() - i);
        body += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k)
            body += '<' + pairs[k].first + "> <" + pairs[k].second + ">\n";
        body += "endbfchar\n";
    }
    return cmap.left(first) + body + cmap.mid(last);
}

// Unpacks a zlib stream; empty when it is damaged or cut short. The caller passes that empty
// result on to mendCMap, which finds no block in it, so such a map is left as it is.
QByteArray inflate(const QByteArray &data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    char buf[16384];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    int rc = Z_OK;
    // Each turn drains one buffer of output. Input that runs out early makes zlib report
    // Z_BUF_ERROR, which ends the loop instead of repeating it, and just Z_STREAM_END counts as
    // success. The leading :: picks the zlib function over the one defined here.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buf);
        z.avail_out = sizeof buf;
        rc = ::inflate(&z, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Where object n starts ("n 0 obj" at the start of a line); -1 when absent.
qsizetype objectAt(const QByteArray &pdf, int n)
{
    // The check of the byte before is needed because the text for object 2 also occurs inside "12
    // 0 obj".
    const QByteArray head = QByteArray::number(n) + " 0 obj";
    for (qsizetype at = pdf.indexOf(head); at >= 0; at = pdf.indexOf(head, at + 1))
        if (at == 0 || pdf[at - 1] == '\n' || pdf[at - 1] == '\r')
            return at;
    return -1;
}

// Where each object 1 .. count - 1 first starts in the first `size` bytes, as objectAt finds
// it, in one pass: -1 for those absent.
std::vector<qsizetype> objectsAt(const QByteArray &pdf, qsizetype size, int count)
{
    // Indexed by object number. Slot 0 stays -1, since a number with a leading zero is refused
    // below; the caller writes the entry for object 0 itself.
    std::vector<qsizetype> at(std::size_t(count), -1);
    const QByteArrayView text(pdf.constData(), size);
    for (qsizetype tail = text.indexOf(" 0 obj"); tail >= 0; tail = text.indexOf(" 0 obj", tail + 1)) {
        qsizetype start = tail;
        while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
            --start;
        // The whole number, no leading zero, at the start of a line.
        if (start == tail || text[start] == '0' || tail - start > 9
            || (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r'))
            continue;
        // At most nine digits get this far, so the number fits an int. The first place found is
        // kept, in agreement with objectAt.
        const int n = text.sliced(start, tail - start).toInt();
        if (n < count && at[std::size_t(n)] < 0)
            at[std::size_t(n)] = start;
    }
    return at;
}

} // namespace

QByteArray ideographTextMaps(const QByteArray &pdf)
{
    // Several fonts may share one map, and the set has each mended once.
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    std::set<int> maps;
    const QString latin = QString::fromLatin1(pdf);
    for (auto it = toUnicode.globalMatch(latin); it.hasNext();)
        maps.insert(it.next().captured(1).toInt());
    if (maps.empty())
        return pdf;
    // Offsets into out hold only until the next replacement, so every turn of the loop looks its
    // object up again. A return of pdf drops the work done so far, whereas continue gives up on a
    // single map.
    QByteArray out = pdf;
    for (const int n : maps) {
        const qsizetype at = objectAt(out, n);
        const qsizetype end = at < 0 ? -1 : out.indexOf("endobj", at);
        const qsizetype streamAt = at < 0 ? -1 : out.indexOf("stream", at);
        // The stream has to begin before the object ends, or the word found belongs to a later
        // object.
        if (at < 0 || end < 0 || streamAt < 0 || streamAt > end)
            return pdf;
        const QByteArray dict = out.mid(at, streamAt - at);
        static const QRegularExpression lengthRe(QStringLiteral("/Length\\s+(\\d+)(\\s+0\\s+R)?"));
        const auto lm = lengthRe.match(QString::fromLatin1(dict));
        if (!lm.hasMatch())
            return pdf;
        // With the second group present the number names the object that holds the length:
        // "/Length 15 0 R" sends the lookup to object 15, while "/Length 312" is the length
        // itself.
        qsizetype length = lm.captured(1).toLongLong();
        if (lm.capturedLength(2)) {
            const qsizetype lengthAt = objectAt(out, int(length));
            if (lengthAt < 0)
                return pdf;
            // The object's second line, not the rest of the file split.
            const qsizetype line = out.indexOf('\n', lengthAt);
            // For an object 15 written as "15 0 obj", "312", "endobj" on three lines this reads
            // 312. With no line break at all the length is 0, and the map stays as it is.
            const qsizetype lineEnd = line < 0 ? -1 : out.indexOf('\n', line + 1);
            length = line < 0 ? 0 : out.mid(line + 1, lineEnd < 0 ? -1 : lineEnd - line - 1).trimmed().toLongLong();
        }
        // The data starts after the six letters of "stream" and one line end, CR LF or LF. Length
        // counts from there, so a line end left in would shift the data and spoil the unpacking.
        qsizetype dataAt = streamAt + 6;
        if (out.mid(dataAt, 2) == "\r\n")
            dataAt += 2;
        else if (out[dataAt] == '\n')
            dataAt += 1;
        QByteArray data = out.mid(dataAt, length);
        if (dict.contains("/FlateDecode"))
            data = inflate(data);
        else if (dict.contains("/Filter"))
            continue;   // a filter this does not read: left as it is
        const QByteArray cmap = mendCMap(data);
        if (cmap.isEmpty())
            continue;
        // Written without a filter and with its length in place, so neither the old dictionary nor
        // a separate length object is needed. The line break before endstream is not counted in
        // the length.
        const QByteArray object = QByteArray::number(n) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size())
                                  + " >>\nstream\n" + cmap + "\nendstream\n";
        // The cut stops just before "endobj", which stays and closes the new object.
        out.replace(at, end - at, object);
    }
    if (out == pdf)
        return pdf;
    // The cross-reference table anew: every object where it now stands.
    const qsizetype xref = out.lastIndexOf("\nxref");
    // The line break in the search keeps "startxref" from matching. A file without a plain table
    // comes back as it was.
    if (xref < 0)
        return pdf;
    // The line after "xref" gives the first object number and the count: "0 57" makes count 57.
    // Missing parts read as an empty string and then as 0, which the check below refuses, as it
    // does a table that does not start at object 0.
    const QByteArrayList head = out.mid(xref + 1, 64).split('\n');
    const QByteArrayList range = head.value(1).trimmed().split(' ');
    const int count = range.value(1).toInt();
    const qsizetype trailer = out.indexOf("trailer", xref);
    if (count <= 0 || trailer < 0 || range.value(0) != "0")
        return pdf;
    // Entries have a fixed size of 20 bytes with the line break, because readers reach entry n by
    // multiplying. An object at offset 1234 gets "0000001234 00000 n ". The first entry heads the
    // list of free objects and carries generation 65535.
    QByteArray table = "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
    const std::vector<qsizetype> objects = objectsAt(out, xref + 1, count);
    for (int n = 1; n < count; ++n) {
        // A number with no object found is entered as free, so the count, and with it the trailer,
        // can stay unchanged.
        const qsizetype at = objects[std::size_t(n)];
        table += at < 0 ? QByteArray("0000000000 00000 f \n")
                        : QByteArray::number(qulonglong(at)).rightJustified(10, '0') + " 00000 n \n";
    }
    const qsizetype start = out.indexOf("startxref", trailer);
    if (start < 0)
        return pdf;
    // The new table starts where the old one did, at xref + 1, past the line break matched with
    // it. Nothing before that point moves, so the offsets just collected hold, and the same number
    // serves as startxref.
    QByteArray result = out.left(xref + 1) + table + out.mid(trailer, start - trailer);
    result += "startxref\n" + QByteArray::number(qulonglong(xref + 1)) + "\n%%EOF\n";
    return result;
}

} // namespace report
