/*
 * Reads .xlsx and .xls workbooks behind one Reader interface that hands on a title row and then
 * data rows of equal width. open() picks the reader by file suffix. XlsxReader loads relations,
 * strings and styles when constructed and streams a sheet's XML on each walk; XlsReader runs a
 * separate process once, parses its output and answers from memory. Both measure a sheet with
 * extent() before giving rows, so that short rows can be padded and blank rows appear only between
 * rows with cells. Failures are thrown as Error, and most of them surface while the reader is
 * being built.
 */
#include "platform/xlsx/Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <limits>
#include <map>
#include <sys/resource.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace workbook {

QString Cell::text() const
{
    switch (type) {
    case Empty: return {};
    case Text:
    case Error: return value.toString();
    case Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case DateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken for a plain date, so a cell that really holds
        // midnight also shows without its time.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case Number: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        // Whole numbers show no decimals: 1200.0 gives "1200". Below 1e15 the conversion to qint64
        // is exact.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits, as the sheet shows them, in plain notation.
        const int intDigits = d == 0 ? 1 : int(std::floor(std::log10(std::fabs(d)))) + 1;
        // Digits before the point use up part of the fifteen: 1234.5 has 4, leaving 11 decimals,
        // "1234.50000000000", which is then cut to "1234.5". For 0.1 + 0.2 there are 0, so 15
        // decimals round the binary remainder away and "0.3" is left.
        QString s = QString::number(d, 'f', std::clamp(15 - intDigits, 0, 30));
        // Zeros may be cut only after a point. A whole number of 1e15 or more comes here with no
        // decimals, and its own zeros must stay.
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        return s;
    }
    }
    return {};
}

QDateTime serialToDateTime(double serial, bool date1904)
{
    // The 1900 system counts a 29 February 1900 that never was: serials before it start a day later.
    QDate base = date1904 ? QDate(1904, 1, 1) : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    // Serial 60.5 becomes 59.5, and 59 days after 31 December 1899 is 28 February 1900, at noon.
    // Serial 61 counts from 30 December instead and gives 1 March.
    if (!date1904 && serial >= 60 && serial < 61)
        serial = 59 + (serial - 60);   // the day that never was: the day before
    const double days = std::floor(serial);
    // The fraction is rounded to whole milliseconds, as a binary fraction seldom hits one exactly:
    // 0.5 gives 43200000, noon. A fraction that rounds up to a full day carries into the next date
    // through addMSecs.
    const qint64 ms = qRound64((serial - days) * 86400000.0);
    return QDateTime(base.addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

bool isDateFormat(int id, const QString &code)
{
    // These ids are dates by number alone. A styles part need not list the codes of built-in
    // formats, so the code is often empty for them.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Letters outside quoted text, escapes and bracketed colours or locales name date parts.
    QString plain;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the code counts as quoted, and the scan ends.
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after any of these three is literal or filler, so it is skipped too
            // and cannot pass for a date letter.
            ++i;
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i + 1);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            static const QRegularExpression elapsed(QStringLiteral("^[hms]+$"));
            // "[h]:mm" counts as a date through its bracket. "[Red]" does not match, and being
            // skipped whole its "d" is never looked at.
            if (elapsed.match(inner).hasMatch())
                return true;
            i = end < 0 ? code.size() : end;
        } else {
            plain += c.toLower();
        }
    }
    // The word has an "e" in it, which the loop below would take for a date part.
    plain.remove(QStringLiteral("general"));
    for (const QChar c : plain)
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's' || c == u'e')
            return true;
    return false;
}

Sheet readSheet(Reader &reader, const QString &sheet)
{
    Sheet s;
    bool first = true;
    reader.readRows(
        sheet, [&](const QStringList &header) { s.header = header; },
        [&](int sheetRow, const Row &row) {
            // The readers fill gaps with empty rows, so in a sheet whose rows ascend, rows[i] is
            // sheet row firstRow + i. With no data rows firstRow keeps its default.
            if (first) {
                s.firstRow = sheetRow;
                first = false;
            }
            s.rows.push_back(row);
            return true;
        });
    return s;
}

namespace {

QString columnTitle(const Cell &c, int column)
{
    // A title of spaces alone counts as missing. The column is 0-based, so column 2 without a
    // title is called "F3".
    const QString t = c.text().trimmed();
    return t.isEmpty() ? QStringLiteral("F%1").arg(column + 1) : t;
}

// Titles name the columns a user maps, so each must be distinct: a repeated one gets its
// column's "F<n>" after it.
void makeDistinct(QStringList &titles)
{
    for (int i = 0; i < titles.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (titles[j] == titles[i]) {
                // Titles "A", "A", "A" become "A", "A_F2", "A_F3": the third still matches the
                // first, which keeps its name. The inner loop ends here because titles[i] has
                // changed under the comparison.
                titles[i] += QStringLiteral("_F%1").arg(i + 1);
                break;
            }
}

// ----- .xlsx: the parts of the zip read as XML streams -----

class XlsxReader : public Reader {
public:
    explicit XlsxReader(const QString &fileName) : m_zip(fileName)
    {
        // A failed open does not tell why, so the file is opened again as plain bytes to tell an
        // unreadable file from one that is no zip.
        if (!m_zip.open(QuaZip::mdUnzip)) {
            QFile f(fileName);
            if (!f.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("无法打开文件：%1").arg(f.errorString()));
            // An encrypted .xlsx is a compound file, not a zip.
            if (f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1"))
                throw Error(QStringLiteral("工作簿已加密或不是.xlsx格式的文件。"));
            throw Error(QStringLiteral("不是有效的EXCEL工作簿（无法读取zip内容）。"));
        }
        // This one goes first: it finds the names of the string and style parts that the next two
        // open, and the date system that walk() needs.
        readWorkbook();
        readSharedStrings();
        readStyles();
    }

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const auto &s : m_sheets)
            names << s.name;
        return names;
    }

    void readRows(const QString &sheet, const std::function<void(const QStringList &)> &onHeader,
                  const std::function<bool(int, const Row &)> &onRow) override;
    Extent extent(const QString &sheet) override;

private:
    // Every row element of the sheet in order, with its number and its cells up to the last
    // one not empty; the visitor returns false to stop. Throws Error.
    void walk(const QString &sheet, const std::function<bool(int number, Row &row)> &onRow);
    struct SheetRef {
        QString name;
        QString part;
    };

    // Opens a part of the zip; false when it is absent.
    bool openPart(QuaZipFile &file, const QString &part)
    {
        // The zip has a single current file and one part open at a time. Each caller therefore
        // keeps its QuaZipFile local, and a row visitor must not start reading another part of the
        // same reader.
        if (!m_zip.setCurrentFile(part, QuaZip::csInsensitive))
            return false;
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("无法读取工作簿中的%1。").arg(part));
        return true;
    }
    static void checkXml(const QXmlStreamReader &xml, const QString &part)
    {
        // A broken document also ends a read loop, just as a complete one does, so the callers
        // check here after their loops to tell the two apart.
        if (xml.hasError())
            throw Error(QStringLiteral("工作簿中的%1已损坏：%2").arg(part, xml.errorString()));
    }
    // Text of a string item (<si> or <is>): its <t> runs, phonetic runs left out.
    static QString stringItem(QXmlStreamReader &xml)
    {
        QString text;
        const QString end = xml.name().toString();
        int phonetic = 0;
        // On broken XML the loop ends with the text so far; the error stays in the reader and the
        // caller's checkXml reports it.
        while (xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isStartElement()) {
                if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    text += xml.readElementText();
            } else if (xml.isEndElement()) {
                if (xml.name() == u"rPh")
                    --phonetic;
                else if (xml.name() == end)
                    break;
            }
        }
        return text;
    }
    static QString resolve(const QString &baseDir, const QString &target)
    {
        // A leading slash means the path starts at the root of the package, and zip entries are
        // named without it: "/xl/styles.xml" gives "xl/styles.xml".
        if (target.startsWith(u'/'))
            return target.mid(1);
        QStringList parts = (baseDir + target).split(u'/');
        QStringList out;
        for (const QString &p : parts) {
            // From "xl/", the target "../a/b.xml" gives "a/b.xml". Steps above the root are
            // dropped.
            if (p == u"..") {
                if (!out.isEmpty())
                    out.removeLast();
            } else if (!p.isEmpty() && p != u".") {
                out << p;
            }
        }
        return out.join(u'/');
    }
    struct Relation {
        QString id, type, target;
    };
    // The relations of a part; false when the relations part is absent.
    bool relations(const QString &relsPart, const QString &baseDir, std::vector<Relation> *out)
    {
        QuaZipFile f(&m_zip);
        if (!openPart(f, relsPart))
            return false;
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const auto a = xml.attributes();
                // Targets are resolved at once, so whoever uses a Relation has a full part name
                // for openPart.
                out->push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                                resolve(baseDir, a.value(QLatin1String("Target")).toString())});
            }
        }
        checkXml(xml, relsPart);
        return true;
    }

    void readWorkbook();
    void readSharedStrings();
    void readStyles();

    QuaZip m_zip;
    QString m_workbookPart = QStringLiteral("xl/workbook.xml");
    QString m_dir = QStringLiteral("xl/");
    QString m_sharedPart, m_stylesPart;
    std::vector<SheetRef> m_sheets;
    QStringList m_strings;
    std::vector<bool> m_dateStyle;
    bool m_1904 = false;
    QHash<QString, Extent> m_extents;   // a sheet is read through for its extent once
};

void XlsxReader::readWorkbook()
{
    // The package names its workbook part; most put it at xl/workbook.xml.
    std::vector<Relation> package;
    // The result is ignored on purpose of the default: without this part, or without a matching
    // relation, m_workbookPart stays as it was initialised.
    relations(QStringLiteral("_rels/.rels"), QString(), &package);
    for (const auto &r : package)
        if (r.type.endsWith(u"/officeDocument"))
            m_workbookPart = r.target;
    // For "xl/workbook.xml" the directory is "xl/" and the relations part
    // "xl/_rels/workbook.xml.rels". A workbook at the root has no slash; lastIndexOf then gives -1
    // and the directory is empty.
    m_dir = m_workbookPart.left(m_workbookPart.lastIndexOf(u'/') + 1);
    const QString relsPart = m_dir + QStringLiteral("_rels/") + m_workbookPart.mid(m_dir.size()) + QStringLiteral(".rels");
    std::vector<Relation> rels;
    if (!relations(relsPart, m_dir, &rels))
        throw Error(QStringLiteral("不是有效的EXCEL工作簿（缺少%1）。").arg(relsPart));
    QHash<QString, QString> targets;
    for (const auto &r : rels) {
        // The workbook part names its sheets by relation id only, so this map must be filled
        // before the sheets are read below.
        targets.insert(r.id, r.target);
        if (r.type.endsWith(u"/sharedStrings"))
            m_sharedPart = r.target;
        else if (r.type.endsWith(u"/styles"))
            m_stylesPart = r.target;
    }
    // Without a relation the usual name is tried. Both parts may be absent altogether, which their
    // readers accept.
    if (m_sharedPart.isEmpty())
        m_sharedPart = m_dir + QStringLiteral("sharedStrings.xml");
    if (m_stylesPart.isEmpty())
        m_stylesPart = m_dir + QStringLiteral("styles.xml");

    QuaZipFile f(&m_zip);
    if (!openPart(f, m_workbookPart))
        throw Error(QStringLiteral("不是有效的EXCEL工作簿（缺少%1）。").arg(m_workbookPart));
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto v = a.value(QLatin1String("date1904"));
            m_1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const auto &attr : a)
                if (attr.name() == u"id")
                    id = attr.value().toString();
            // An id with no relation leaves the part name empty. Such a sheet is still listed, and
            // walk() refuses it when it is read.
            m_sheets.push_back({a.value(QLatin1String("name")).toString(), targets.value(id)});
        }
    }
    checkXml(xml, m_workbookPart);
}

void XlsxReader::readSharedStrings()
{
    QuaZipFile f(&m_zip);
    if (!openPart(f, m_sharedPart))
        return;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        xml.readNext();
        // Cells refer to these strings by position, so an item without text must be added as well
        // or later indexes would shift.
        if (xml.isStartElement() && xml.name() == u"si")
            m_strings << stringItem(xml);
    }
    checkXml(xml, m_sharedPart);
}

void XlsxReader::readStyles()
{
    QuaZipFile f(&m_zip);
    if (!openPart(f, m_stylesPart))
        return;
    QXmlStreamReader xml(&f);
    // Codes of the file's own formats, by id. The format puts them ahead of cellXfs, so they are
    // known when the cell styles are reached.
    QHash<int, QString> formats;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == u"numFmt")
                formats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                m_dateStyle.push_back(isDateFormat(id, formats.value(id)));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    checkXml(xml, m_stylesPart);
}

// The format's bounds: 16,384 columns (A .. XFD) and 1,048,576 rows.
constexpr int MaxColumns = 16384;
constexpr qint64 MaxRows = 1048576;

// "BC12": column 54 (0-based), row 12; false when the text is no reference.
bool parseRef(QStringView ref, int *col, int *row)
{
    // Letters count in base 26 with A as 1: for "BC", B gives 2, then 2 * 26 + 3 = 55, which is 54
    // when counted from 0.
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Past the last column the count stops growing, so a long run of letters cannot wrap.
        c = std::min(c * 26 + (ref[i].toUpper().unicode() - 'A' + 1), MaxColumns + 1);
        ++i;
    }
    // Letters alone or digits alone are no reference. On failure the outputs keep their values,
    // and walk() relies on that.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok)
        return false;
    *col = c - 1;
    *row = r;
    return true;
}

void XlsxReader::walk(const QString &sheet, const std::function<bool(int, Row &)> &onRow)
{
    QString part;
    for (const auto &s : m_sheets)
        if (s.name == sheet)
            part = s.part;
    // This covers both an unknown name and a sheet whose relation was not found.
    if (part.isEmpty())
        throw Error(QStringLiteral("工作簿中没有工作表“%1”。").arg(sheet));
    QuaZipFile f(&m_zip);
    if (!openPart(f, part))
        throw Error(QStringLiteral("工作簿中缺少工作表“%1”的内容。").arg(sheet));
    QXmlStreamReader xml(&f);
    Row row;
    int lastRow = 0;
    int rowNumber = 0;
    bool stop = false;
    // <dimension> is not trusted: the cells say how large the sheet is.
    while (!xml.atEnd() && !stop) {
        xml.readNext();
        // A row is handed on at its end tag, when its cells are complete. Cells that carry only a
        // style are Empty, so trimming can leave a row with none at all.
        if (xml.isEndElement() && xml.name() == u"row") {
            while (!row.empty() && row.back().isEmpty())
                row.pop_back();
            stop = !onRow(rowNumber, row);
            lastRow = rowNumber;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QStringView number = xml.attributes().value(QLatin1String("r"));
            bool ok = true;
            // The number is optional: a row without one follows the row before it, so after row 5
            // comes 6.
            const qint64 r = number.isEmpty() ? lastRow + 1 : number.toLongLong(&ok);
            if (!ok || r < 1)
                throw Error(QStringLiteral("工作表“%1”中有无效的行号“%2”。").arg(sheet, number.toString()));
            // The bound also limits readRows, which gives an empty row for each number skipped; a
            // single row with a huge number would otherwise set off as many calls.
            if (r > MaxRows)
                throw Error(QStringLiteral("工作表“%1”的行号%2超出了工作表的最大行数%3。").arg(sheet).arg(r).arg(MaxRows));
            rowNumber = int(r);
            row.clear();
        } else if (xml.name() == u"c") {
            const auto a = xml.attributes();
            // A cell without a usable reference goes right after the last one in the row. The row
            // part of a reference is not used, as the row element has given the number.
            int col = int(row.size()), r = 0;
            parseRef(a.value(QLatin1String("r")), &col, &r);
            const QString t = a.value(QLatin1String("t")).toString();
            // A missing style reads as 0, the first cell style, which is what the format means by
            // leaving it out.
            const int style = a.value(QLatin1String("s")).toInt();
            QString v;
            QString inlineText;
            bool hasV = false, hasInline = false;
            // Each branch must consume its child element whole, so that the loop moves from child
            // to child and stops at the end of the cell.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    v = xml.readElementText();
                    hasV = true;
                } else if (xml.name() == u"is") {
                    inlineText = stringItem(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            Cell cell;
            if (t == u"inlineStr") {
                if (hasInline)
                    cell = {Cell::Text, inlineText};
            } else if (!hasV) {
                // no value: empty
            } else if (t == u"s") {
                bool ok = false;
                const int i = v.toInt(&ok);
                // Without a shared strings part the list is empty, and each index is refused here.
                if (!ok || i < 0 || i >= m_strings.size())
                    throw Error(QStringLiteral("工作表“%1”中有无效的字符串索引%2。").arg(sheet, v));
                cell = {Cell::Text, m_strings[i]};
            } else if (t == u"str") {
                cell = {Cell::Text, v};
            } else if (t == u"b") {
                cell = {Cell::Boolean, v.trimmed() == u"1" || v.trimmed().compare(u"true", Qt::CaseInsensitive) == 0};
            } else if (t == u"e") {
                cell = {Cell::Error, v};
            } else if (t == u"d") {
                cell = {Cell::DateTime, QDateTime::fromString(v, Qt::ISODate)};
            } else {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok)
                    throw Error(QStringLiteral("工作表“%1”中有无效的数值“%2”。").arg(sheet, v));
                // The file stores dates as plain numbers and only the style tells them apart:
                // 45292 is 1 January 2024 under a date style in the 1900 system, and just 45292
                // under another.
                if (style >= 0 && style < int(m_dateStyle.size()) && m_dateStyle[style])
                    cell = {Cell::DateTime, serialToDateTime(d, m_1904)};
                else
                    cell = {Cell::Number, d};
            }
            // Cells past the last column are dropped without an error, which also bounds the size
            // of a row. Columns skipped between two cells become Empty; a second cell for the same
            // column replaces the first.
            if (col >= 0 && col < MaxColumns) {
                if (int(row.size()) <= col)
                    row.resize(col + 1);
                row[col] = cell;
            }
        }
    }
    // When the visitor stopped the walk, the rest was not parsed, so damage further on goes
    // unreported.
    checkXml(xml, part);
}

Extent XlsxReader::extent(const QString &sheet)
{
    // A walk parses the whole sheet, and readRows needs the extent each time. A sheet whose walk
    // throws is not stored and will be parsed again.
    if (const auto known = m_extents.constFind(sheet); known != m_extents.constEnd())
        return *known;
    Extent e;
    bool header = true;
    walk(sheet, [&](int number, Row &row) {
        // The title row counts for the width but not for lastRow, which keeps its default in a
        // sheet with titles alone.
        e.columns = std::max(e.columns, int(row.size()));
        if (!header && !row.empty())
            e.lastRow = number;
        header = false;
        return true;
    });
    m_extents.insert(sheet, e);
    return e;
}

void XlsxReader::readRows(const QString &sheet, const std::function<void(const QStringList &)> &onHeader,
                          const std::function<bool(int, const Row &)> &onRow)
{
    // Two passes: the first finds the width of the cells present, so that a row is no wider
    // than the sheet's cells and no row is made for a range the sheet only claims.
    const Extent e = extent(sheet);
    const int width = e.columns;
    const Row empty(std::size_t(width), Cell{});
    bool haveHeader = false;
    int lastGiven = 0;   // the last row handed on (or the header's)
    walk(sheet, [&](int number, Row &row) {
        // The first row element is the title row, whatever its number: if it is row 3, the data
        // starts at row 4.
        if (!haveHeader) {
            haveHeader = true;
            QStringList header;
            // A title row shorter than the widest data row is filled up with "F<n>" titles, so
            // that each column has one.
            for (int c = 0; c < width; ++c)
                header << columnTitle(c < int(row.size()) ? row[c] : Cell{}, c);
            makeDistinct(header);
            onHeader(header);
            lastGiven = number;
            return true;
        }
        if (row.empty())
            return true;   // empty rows go only between rows with cells
        // After row 4, a row 7 first brings empty rows 5 and 6. Blank rows at the end of a sheet
        // are never given, since no row with cells follows them.
        for (int gap = lastGiven + 1; gap < number; ++gap)
            if (!onRow(gap, empty))
                return false;
        // Width is the largest row size the first pass found, so this only adds cells and never
        // cuts any.
        row.resize(std::size_t(width));
        lastGiven = number;
        return onRow(number, row);
    });
    // The caller gets its header call even for a sheet without rows, with an empty list.
    if (!haveHeader)
        onHeader({});
}

// ----- .xls through freexl, in the reader process -----

QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("文件不存在。");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足。");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("文件中没有EXCEL工作簿。");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("不是有效的EXCEL文件。");
    default: return QStringLiteral("EXCEL文件已损坏或无法读取（代码%1）。").arg(code);
    }
}

// A cell from the reader process's type (freexl's) and value text.
Cell xlsCell(int type, const QByteArray &v)
{
    switch (type) {
    case FREEXL_CELL_INT:
    // Whole and fractional numbers both become doubles, as in .xlsx, so text() formats them alike.
    case FREEXL_CELL_DOUBLE: return {Cell::Number, v.toDouble()};
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return {Cell::Text, QString::fromUtf8(v)};
    case FREEXL_CELL_DATE:
        return {Cell::DateTime, QDateTime(QDate::fromString(QString::fromLatin1(v), Qt::ISODate), QTime(0, 0))};
    case FREEXL_CELL_DATETIME:
        return {Cell::DateTime, QDateTime::fromString(QString::fromLatin1(v), QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    case FREEXL_CELL_TIME:
        // A time with no date needs some day to fit a QDateTime. Unless it is midnight, text()
        // shows that day along with the time.
        return {Cell::DateTime, QDateTime(QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(v), QStringLiteral("HH:mm:ss")))};
    default: return {};
    }
}

// What the reader process gave for a workbook: sheet names, then per sheet its claimed size
// and its cells by row.
struct XlsBook {
    // Cells are kept sparse, so a large claimed size costs no memory by itself. The map yields
    // rows in ascending order even if they were written in another.
    struct Sheet {
        unsigned int rows = 0;
        unsigned short cols = 0;
        std::map<unsigned int, std::vector<std::pair<unsigned short, Cell>>> cells;
    };
    // Names and sheets run in parallel: the same index means the same sheet.
    QStringList names;
    std::vector<Sheet> sheets;
};

// What the reader process may give, no more than a sound workbook makes it write: a text of
// at most 32,767 letters (three UTF-8 bytes each), a sheet name of at most 31, and a bounded
// whole, so that hostile output can neither overflow a check nor fill the program's memory.
constexpr qsizetype MaxXlsText = 32767 * 3;
constexpr qsizetype MaxXlsName = 31 * 4;
constexpr qsizetype MaxXlsOutput = qsizetype(256) << 20;
constexpr qsizetype MaxXlsCells = qsizetype(2) << 20;

// While this is empty, readXlsBook uses the program next to the application.
QString g_xlsReaderProgram;

// A count as the reader writes it: decimal digits only, at most `max`.
bool count(const QByteArray &text, quint64 max, quint64 *value)
{
    // Nineteen digits make at most 9,999,999,999,999,999,999, which fits in 64 bits, so the sum
    // below cannot wrap before it is compared with max.
    if (text.isEmpty() || text.size() > 19)
        return false;
    quint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

// Parses the reader's output; false on anything not exactly of its form.
bool parseXlsOutput(const QByteArray &out, XlsBook *book, QString *refusal)
{
    // Both helpers below read from this position and move it on only when they succeed.
    qsizetype at = 0;
    auto line = [&](QByteArray *l) {
        // A last line without its newline is refused, as it may have been cut short.
        const qsizetype nl = out.indexOf('\n', at);
        if (nl < 0)
            return false;
        *l = out.mid(at, nl - at);
        at = nl + 1;
        return true;
    };
    // `n` bytes and the line's end, where the announced length is a count within `max`.
    auto bytes = [&](const QByteArray &length, qsizetype max, QByteArray *b) {
        quint64 n = 0;
        // The length must leave one more byte for the newline, which keeps the index that follows
        // within the output. As texts are taken by length, they may contain newlines and spaces
        // themselves.
        if (!count(length, quint64(max), &n) || qsizetype(n) >= out.size() - at || out[at + qsizetype(n)] != '\n')
            return false;
        *b = out.mid(at, qsizetype(n));
        at += qsizetype(n) + 1;
        return true;
    };
    QByteArray l;
    if (!line(&l))
        return false;
    // A refusal is an answer of valid form, so the result is true with the book left empty. The
    // caller must look at the refusal before using the book.
    if (l == "U" || l == "P" || l.startsWith("E ")) {
        bool ok = true;
        *refusal = l == "U" ? QStringLiteral("工作簿的内容无法识别。")
                 : l == "P" ? QStringLiteral("工作簿已加密，无法读取。")
                            : freexlReason(l.mid(2).toInt(&ok));
        return ok;
    }
    const QList<QByteArray> head = l.split(' ');
    quint64 sheets = 0;
    if (head.size() != 2 || head[0] != "V1" || !count(head[1], 65535, &sheets))
        return false;
    // All names come first, one for each announced sheet; the sizes and cells follow in the same
    // order.
    for (quint64 i = 0; i < sheets; ++i) {
        QByteArray name;
        if (!line(&l) || !l.startsWith("N ") || !bytes(l.mid(2), MaxXlsName, &name))
            return false;
        book->names << QString::fromUtf8(name);
    }
    book->sheets.resize(std::size_t(sheets));
    // Each D line moves on to the next sheet, and C lines belong to the one reached last. At -1 a
    // C line is refused.
    int sheet = -1;
    qsizetype cells = 0;
    while (line(&l)) {
        // The end mark counts only if each announced sheet had its D line and no byte follows.
        if (l == "Z")
            return sheet + 1 == int(sheets) && at == out.size();
        const QList<QByteArray> f = l.split(' ');
        if (f.size() == 3 && f[0] == "D") {
            if (++sheet >= int(sheets))
                return false;
            quint64 rows = 0, cols = 0;
            if (!count(f[1], std::numeric_limits<unsigned int>::max(), &rows) || !count(f[2], 65535, &cols))
                return false;
            book->sheets[std::size_t(sheet)].rows = (unsigned int)rows;
            book->sheets[std::size_t(sheet)].cols = (unsigned short)cols;
        } else if (f.size() == 5 && f[0] == "C" && sheet >= 0) {
            XlsBook::Sheet &s = book->sheets[std::size_t(sheet)];
            quint64 r = 0, c = 0, type = 0;
            QByteArray value;
            // The cell count runs over all sheets together. The tests for zero must precede the
            // subtractions, because 0 - 1u would wrap to the largest value and let any index
            // through.
            const bool within = ++cells <= MaxXlsCells && s.rows > 0 && s.cols > 0 && count(f[1], s.rows - 1u, &r)
                                && count(f[2], s.cols - 1u, &c) && count(f[3], 255, &type);
            if (!within || !bytes(f[4], MaxXlsText, &value))
                return false;
            // The column is now known to be below cols, and readRow indexes its row with it
            // unchecked.
            s.cells[(unsigned int)r].emplace_back((unsigned short)c, xlsCell(int(type), value));
        } else {
            return false;
        }
    }
    // Output that stops before the end mark is refused, even if each line so far was in order.
    return false;
}

// Runs the reader process on the file: its output, or a refusal with the reason. The child
// gets bounded time, memory and output, and writes no file.
XlsBook readXlsBook(const QString &fileName)
{
    const QString helper = g_xlsReaderProgram.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/varnel-xlsread")
                               : g_xlsReaderProgram;
    const QString unreadable = QStringLiteral("EXCEL文件已损坏或无法读取。");
    if (!QFileInfo(helper).isExecutable())
        throw Error(QStringLiteral("无法读取EXCEL文件：找不到读取程序%1。").arg(helper));
    QProcess p;
    p.setProgram(helper);
    p.setArguments({fileName});
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    // This runs in the child before the program starts, and the limits stay with it from there: 2
    // GiB of address space, 60 seconds of processor time, no core dump and no file output. Writing
    // to the pipe is not affected by the file limit.
    p.setChildProcessModifier([] {
        const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30}, cpu{60, 60}, none{0, 0};
        setrlimit(RLIMIT_AS, &memory);
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_CORE, &none);
        setrlimit(RLIMIT_FSIZE, &none);
    });
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted())
        throw Error(QStringLiteral("无法读取EXCEL文件：读取程序无法启动。"));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Read no more than the bound: output past it ends the child.
    auto take = [&] {
        // One byte more than the bound may be read, since that byte is what shows that the output
        // is too long.
        while (p.bytesAvailable() > 0 && out.size() <= MaxXlsOutput)
            out += p.read(std::min<qint64>(p.bytesAvailable(), MaxXlsOutput + 1 - out.size()));
        return out.size() <= MaxXlsOutput;
    };
    for (;;) {
        // The state is taken before the output is drained. If the child has ended by then, take()
        // gets all that is left; asked afterwards, output written in between could be lost.
        const bool running = p.state() != QProcess::NotRunning;
        // The processor limit does not catch a child that merely waits, so elapsed time is bounded
        // as well.
        if (!take() || clock.elapsed() > 90000) {
            p.kill();
            p.waitForFinished();
            throw Error(unreadable);
        }
        if (!running)
            break;
        // The wait is short so that the clock is looked at again even when no output arrives.
        p.waitForReadyRead(200);
    }
    // Output is not parsed after a crash, a kill by one of the limits or an exit code other than
    // 0, even if it looks complete.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(unreadable);
    XlsBook book;
    QString refusal;
    if (!parseXlsOutput(out, &book, &refusal))
        throw Error(unreadable);
    if (!refusal.isEmpty())
        throw Error(refusal);
    return book;
}

class XlsReader : public Reader {
public:
    // The process has finished before the constructor returns; later calls work on the parsed book
    // and do not touch the file.
    explicit XlsReader(const QString &fileName) : m_book(readXlsBook(fileName)) {}

    QStringList sheetNames() const override { return m_book.names; }

    Extent extent(const QString &sheet) override
    {
        Extent e;
        const XlsBook::Sheet &s = select(sheet);
        for (const auto &[r, cells] : s.cells) {
            const Row row = readRow(s, r);
            e.columns = std::max(e.columns, int(row.size()));
            // Rows count from 0 here and from 1 in the results, so row index 4 is reported as 5.
            // Index 0 is the title row and does not count as data.
            if (r > 0 && !row.empty())
                e.lastRow = int(r) + 1;
        }
        return e;
    }

    void readRows(const QString &sheet, const std::function<void(const QStringList &)> &onHeader,
                  const std::function<bool(int, const Row &)> &onRow) override
    {
        // As for .xlsx: rows as wide as the cells present, empty rows only between rows with cells.
        const Extent e = extent(sheet);
        const int width = e.columns;
        const XlsBook::Sheet &s = select(sheet);
        QStringList header;
        // Only the sheet's very first row gives the titles. If it has no cells, each column gets
        // its "F<n>" name; a sheet of no rows gets an empty list.
        if (s.rows > 0) {
            const Row first = readRow(s, 0);
            for (int c = 0; c < width; ++c)
                header << columnTitle(c < int(first.size()) ? first[c] : Cell{}, c);
            makeDistinct(header);
        }
        onHeader(header);
        const Row empty(std::size_t(width), Cell{});
        unsigned int given = 0;
        for (const auto &[r, cells] : s.cells) {
            if (r == 0)
                continue;
            Row row = readRow(s, r);
            if (row.empty())
                continue;
            row.resize(std::size_t(width));
            // Indexes are 0-based: with cells in rows 1 and 4, the caller gets sheet rows 2, 3, 4
            // and 5, the middle two empty.
            for (unsigned int gap = given + 1; gap < r; ++gap)
                if (!onRow(int(gap) + 1, empty))
                    return;
            if (!onRow(int(r) + 1, row))
                return;
            given = r;
        }
    }

private:
    // The sheet, refused beyond the format's rows.
    const XlsBook::Sheet &select(const QString &sheet) const
    {
        const int index = m_book.names.indexOf(sheet);
        if (index < 0)
            throw Error(QStringLiteral("工作簿中没有工作表“%1”。").arg(sheet));
        const XlsBook::Sheet &s = m_book.sheets[std::size_t(index)];
        // Beyond this check a row index fits in an int and the number of filled gaps is bounded.
        if (s.rows > MaxRows)
            throw Error(QStringLiteral("工作表“%1”的行数%2超出了工作表的最大行数%3。").arg(sheet).arg(s.rows).arg(MaxRows));
        return s;
    }
    // A row of the sheet up to its last cell not empty.
    static Row readRow(const XlsBook::Sheet &s, unsigned int r)
    {
        const auto it = s.cells.find(r);
        if (it == s.cells.end())
            return {};
        // The row starts at the claimed width, so that the cells can come in any order, and is
        // then cut back to the last one with content.
        Row row(s.cols);
        for (const auto &[c, cell] : it->second)
            row[c] = cell;
        while (!row.empty() && row.back().isEmpty())
            row.pop_back();
        return row;
    }

    XlsBook m_book;
};

} // namespace

// This affects workbooks opened afterwards; an empty path brings back the default program.
void setXlsReaderProgram(const QString &path) { g_xlsReaderProgram = path; }

std::unique_ptr<Reader> open(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        throw Error(QStringLiteral("文件“%1”不存在。").arg(fileName));
    // The suffix decides, not the content: any name not ending in .xlsx, in either case, goes to
    // the reader process, which then refuses what it cannot read.
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsxReader>(fileName);
    return std::make_unique<XlsReader>(fileName);
}

} // namespace workbook
