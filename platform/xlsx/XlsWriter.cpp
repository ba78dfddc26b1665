/*
 * Builds a BIFF8 workbook in memory and saves it as one compound file. writeXls first gathers the
 * distinct texts, then serialises each sheet into its own buffer, with text cells pointing into
 * that list by index. The globals are finished after the sheets, because they hold each sheet's
 * byte offset, yet they come first in the stream. compoundFile then wraps the stream in sectors.
 * Format indexes and the date system must agree between globalsHead and the cell records.
 */
#include "platform/xlsx/XlsWriter.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace workbook {

namespace {

class Bytes {
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { char b[2]; qToLittleEndian(v, b); data.append(b, 2); }
    void u32(quint32 v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); }
    void f64(double v) { quint64 raw; std::memcpy(&raw, &v, 8); char b[8]; qToLittleEndian(raw, b); data.append(b, 8); }
    void utf16(const QString &s) { for (QChar c : s) u16(c.unicode()); }
    // The four bytes of type and size are not counted in the size; the offset sums in writeXls add
    // them separately.
    void record(quint16 type, const QByteArray &body) { u16(type); u16(quint16(body.size())); data.append(body); }
};

// XLUnicodeString: a 16-bit length, the flag of uncompressed characters, UTF-16.
QByteArray unicodeString(const QString &s, bool shortLength)
{
    Bytes b;
    // The count is in UTF-16 units, not bytes: "Arial" with a short length gives 1 + 1 + 10 = 12
    // bytes.
    shortLength ? b.u8(quint8(s.size())) : b.u16(quint16(s.size()));
    b.u8(1);
    b.utf16(s);
    return b.data;
}

// Positions in the format list that globalsHead writes: 0 to 14 are style formats, so the first
// one for cells is 15. Changing that loop's order changes what these point at.
constexpr quint16 XfGeneral = 15, XfDate = 16, XfDateTime = 17;
constexpr int MaxRecord = 8224;

void globalsHead(Bytes &w, bool date1904)
{
    Bytes bof;
    bof.u16(0x0600); bof.u16(0x0005); bof.u16(0x0DBB); bof.u16(0x07CC); bof.u32(0x00010041); bof.u32(0x00000006);
    w.record(0x0809, bof.data);
    Bytes cp; cp.u16(1200); w.record(0x0042, cp.data);
    // Must be the same choice that serialOf gets, or dates read back about four years off.
    Bytes dm; dm.u16(date1904 ? 1 : 0); w.record(0x0022, dm.data);
    for (int i = 0; i < 4; ++i) {
        Bytes f;
        f.u16(200); f.u16(0); f.u16(0x7FFF); f.u16(400); f.u16(0); f.u8(0); f.u8(0); f.u8(0); f.u8(0);
        f.data.append(unicodeString(QStringLiteral("Arial"), true));
        w.record(0x0031, f.data);
    }
    for (int i = 0; i < 18; ++i) {
        Bytes xf;
        const bool style = i < 15;
        xf.u16(0);
        // Formats 14 and 22 are built into BIFF, so no format code record has to go with them.
        xf.u16(i == XfDate ? 14 : i == XfDateTime ? 22 : 0);
        xf.u16(style ? 0xFFF5 : 0x0001);
        xf.u8(0x20); xf.u8(0); xf.u8(0); xf.u8(style ? 0 : 0xF8);
        xf.u32(0); xf.u32(0); xf.u16(0x20C0);
        w.record(0x00E0, xf.data);
    }
    Bytes st; st.u16(0x8000); st.u8(0); st.u8(0xFF); w.record(0x0293, st.data);
}

// The shared strings, each whole in its record: a new CONTINUE begins where one would not fit.
void sharedStrings(Bytes &w, const QStringList &strings, int total)
{
    Bytes body;
    body.u32(quint32(total));
    body.u32(quint32(strings.size()));
    quint16 type = 0x00FC;
    for (const QString &s : strings) {
        const QByteArray item = unicodeString(s, false);
        // A body of 8200 bytes and a text of 20 characters (3 + 40 bytes) would make 8243, over
        // 8224, so the text opens the next record.
        if (body.data.size() + item.size() > MaxRecord && !body.data.isEmpty()) {
            w.record(type, body.data);
            body.data.clear();
            type = 0x003C;
        }
        body.data.append(item);
    }
    w.record(type, body.data);
}

double serialOf(const QDateTime &dt, bool date1904)
{
    const QDateTime base(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0));
    return double(base.msecsTo(dt)) / 86400000.0;
}

// A compound file holding one stream "Workbook".
QByteArray compoundFile(QByteArray stream)
{
    constexpr quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
    // Streams under 4096 bytes would belong in the mini stream; a longer one needs none.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Taken before the padding to whole sectors, since the directory entry holds the length in
    // bytes: a stream of 5000 keeps 5000 here but fills 10 sectors.
    const quint32 size = quint32(stream.size());
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 n = quint32(stream.size() / 512);
    quint32 fat = 1, dif = 0;
    // The FAT has entries for its own sectors and the DIFAT's too, so its size is worked out again
    // until it settles. With n = 127 the first round has 129 sectors and needs 2 FAT sectors of
    // 128 entries; the second has 130 and still needs 2.
    for (;;) {
        const quint32 total = n + 1 + fat + dif;
        const quint32 needFat = (total + 127) / 128;
        // The header lists 109 FAT sectors; a DIFAT sector lists 127 more and uses its last slot
        // as a link.
        const quint32 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDif == dif)
            break;
        fat = needFat;
        dif = needDif;
    }
    // Sector numbers start after the header, and this order must match the order of appending to
    // out below.
    const quint32 dirSector = n, fatStart = n + 1, difStart = n + 1 + fat;
    std::vector<quint32> table(fat * 128, Free);
    for (quint32 i = 0; i < n; ++i)
        table[i] = i + 1 < n ? i + 1 : End;
    table[dirSector] = End;
    for (quint32 i = 0; i < fat; ++i)
        table[fatStart + i] = FatSect;
    for (quint32 i = 0; i < dif; ++i)
        table[difStart + i] = DifSect;

    Bytes h;
    h.data.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.data.append(QByteArray(16, '\0'));
    h.u16(0x003E); h.u16(0x0003); h.u16(0xFFFE); h.u16(9); h.u16(6);
    h.data.append(QByteArray(6, '\0'));
    h.u32(0); h.u32(fat); h.u32(dirSector); h.u32(0); h.u32(4096);
    h.u32(End); h.u32(0);
    h.u32(dif ? difStart : End); h.u32(dif);
    for (quint32 i = 0; i < 109; ++i)
        h.u32(i < fat ? fatStart + i : Free);

    Bytes dir;
    // Each entry must come to 128 bytes, so that the four below fill the one directory sector. The
    // name length is in bytes with the terminating zero: "Workbook" gives 18, an unused entry 0.
    auto entry = [&dir](const QString &name, quint8 type, quint32 child, quint32 start, quint32 len) {
        const int at = dir.data.size();
        dir.utf16(name);
        dir.u16(0);
        dir.data.append(QByteArray(64 - (dir.data.size() - at), '\0'));
        dir.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        dir.u8(type); dir.u8(1);
        dir.u32(0xFFFFFFFF); dir.u32(0xFFFFFFFF); dir.u32(child);
        dir.data.append(QByteArray(16 + 4 + 16, '\0'));
        dir.u32(start); dir.u32(len); dir.u32(0);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, End, 0);
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, size);
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);

    Bytes out;
    out.data = h.data;
    out.data.append(stream);
    out.data.append(dir.data);
    for (quint32 v : table)
        out.u32(v);
    for (quint32 d = 0; d < dif; ++d) {
        for (quint32 i = 0; i < 127; ++i) {
            // Goes on after the header's 109: the second DIFAT sector starts at k = 236.
            const quint32 k = 109 + d * 127 + i;
            out.u32(k < fat ? fatStart + k : Free);
        }
        out.u32(d + 1 < dif ? difStart + d + 1 : End);
    }
    return out.data;
}

} // namespace

bool writeXls(const QString &fileName, const std::vector<XlsSheet> &sheets, bool date1904, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QStringList strings;
    QHash<QString, int> index;
    int total = 0;
    for (const auto &s : sheets) {
        // Row numbers are stored in 16 bits, so the last one possible is 65535.
        if (s.rows.size() > 65536)
            return fail(QStringLiteral("工作表“%1”超过65536行。").arg(s.name));
        for (const auto &row : s.rows)
            for (const auto &v : row)
                if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
                    ++total;
                    const QString t = v.toString();
                    if (!index.contains(t)) {
                        index.insert(t, int(strings.size()));
                        strings << t;
                    }
                }
    }

    // The sheets' substreams, each positioned after the globals.
    std::vector<QByteArray> bodies;
    for (const auto &s : sheets) {
        Bytes w;
        Bytes bof;
        bof.u16(0x0600); bof.u16(0x0010); bof.u16(0x0DBB); bof.u16(0x07CC); bof.u32(0x00010041); bof.u32(0x00000006);
        w.record(0x0809, bof.data);
        int cols = 0;
        for (const auto &row : s.rows)
            cols = std::max(cols, int(row.size()));
        // The ends are one past the last: 3 rows, the widest of 5 cells, give 0, 3, 0, 5.
        Bytes dim; dim.u32(0); dim.u32(quint32(s.rows.size())); dim.u16(0); dim.u16(quint16(cols)); dim.u16(0);
        w.record(0x0200, dim.data);
        for (int r = 0; r < int(s.rows.size()); ++r) {
            const QVariantList &row = s.rows[r];
            for (int c = 0; c < int(row.size()); ++c) {
                const QVariant &v = row[c];
                Bytes cell;
                cell.u16(quint16(r)); cell.u16(quint16(c));
                switch (v.typeId()) {
                case QMetaType::UnknownType: continue;
                case QMetaType::QString:
                    // An empty text is a blank cell: readers refuse a zero-length shared string.
                    if (v.toString().isEmpty())
                        continue;
                    // The first pass skips the same empty texts, so the index is found here; a
                    // text it had missed would silently point at string 0.
                    cell.u16(XfGeneral); cell.u32(quint32(index.value(v.toString())));
                    w.record(0x00FD, cell.data);
                    break;
                case QMetaType::Bool:
                    cell.u16(XfGeneral); cell.u8(v.toBool() ? 1 : 0); cell.u8(0);
                    w.record(0x0205, cell.data);
                    break;
                case QMetaType::QDate:
                    cell.u16(XfDate); cell.f64(serialOf(QDateTime(v.toDate(), QTime(0, 0)), date1904));
                    w.record(0x0203, cell.data);
                    break;
                case QMetaType::QDateTime:
                    cell.u16(XfDateTime); cell.f64(serialOf(v.toDateTime(), date1904));
                    w.record(0x0203, cell.data);
                    break;
                default:
                    cell.u16(XfGeneral); cell.f64(v.toDouble());
                    w.record(0x0203, cell.data);
                }
            }
        }
        Bytes win; win.u16(0x06B6); win.u16(0); win.u16(0); win.u32(0x40); win.u16(0); win.u16(0); win.u32(0);
        w.record(0x023E, win.data);
        w.record(0x000A, {});
        bodies.push_back(w.data);
    }

    Bytes globals;
    globalsHead(globals, date1904);
    // BOUNDSHEET offsets depend on the globals' length, which these records are part of.
    int sheetRecords = 0;
    // Per sheet: record header 4, offset and two flag bytes 6, name length and character flag 2,
    // then the name; "Sheet1" makes 24.
    for (const auto &s : sheets)
        sheetRecords += 4 + 6 + 2 + int(s.name.size()) * 2;
    Bytes sst;
    sharedStrings(sst, strings, total);
    // The last 4 bytes are the empty record that closes the globals. The offset counts from the
    // start of the stream, so a record added to the globals below must be added to this sum too.
    quint32 offset = quint32(globals.data.size() + sheetRecords + sst.data.size() + 4);
    for (int i = 0; i < int(sheets.size()); ++i) {
        Bytes bs;
        bs.u32(offset); bs.u8(0); bs.u8(0);
        bs.data.append(unicodeString(sheets[i].name, true));
        globals.record(0x0085, bs.data);
        offset += quint32(bodies[i].size());
    }
    globals.data.append(sst.data);
    globals.record(0x000A, {});
    QByteArray stream = globals.data;
    for (const auto &b : bodies)
        stream.append(b);

    // The target is replaced only on commit; an error in write is remembered and makes commit
    // fail, so the one check covers both.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    f.write(compoundFile(stream));
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

} // namespace workbook
