/*
 * Builds .xlsx packages part by part as XML text and zips them with QuaZip. A caller passes one
 * string list through sheetXml() for each sheet and then hands that same list to write(), because
 * text cells hold only positions in it. write() adds the parts that tie the sheets together:
 * content types, relationships, workbook, shared strings and styles. Sheet XML goes into the
 * package untouched, so a test may also supply its own.
 */
#include "tests/common/SampleWorkbooks.h"

#include <QDateTime>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace SampleXlsx {

namespace {
// The HTML escapes for <, >, & and the double quote are valid XML too; the quote matters for sheet
// names, which stand inside an attribute.
QString esc(const QString &s) { return s.toHtmlEscaped(); }
// Column letters from a zero-based index. Letters have no zero digit, so the count is moved to
// start at 1 and 1 is taken off again at each step. Index 25 gives Z; index 27 becomes 28, yields
// B, leaves 27 / 26 = 1, yields A, and so gives AB.
QString colName(int c)
{
    QString n;
    for (++c; c > 0; c = (c - 1) / 26)
        n.prepend(QChar(u'A' + (c - 1) % 26));
    return n;
}
// Needs the archive open for writing and closes its entry before returning, since a zip takes one
// entry at a time. The error is read after close(), which is what finishes the entry.
bool add(QuaZip &zip, const QString &name, const QString &text)
{
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    f.write(text.toUtf8());
    f.close();
    return f.getZipError() == 0;
}
} // namespace

QString sheetXml(const std::vector<QVariantList> &rows, QStringList *shared)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < int(rows.size()); ++r) {
        x += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < int(rows[r].size()); ++c) {
            const QVariant &v = rows[r][c];
            const QString ref = colName(c) + QString::number(r + 1);
            switch (v.typeId()) {
            // Nothing is written, but the column index still moves on, so a row of 1, invalid, 2
            // yields cells A1 and C1 with a gap between.
            case QMetaType::UnknownType: break;
            case QMetaType::QString:
                // The cell takes the list size as its index before the text is appended: with
                // three texts already there it refers to 3, where its own text then lands.
                // Swapping the two statements would point each cell one too far. Repeated texts
                // are appended again, not looked up.
                x += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared->size());
                *shared << v.toString();
                break;
            case QMetaType::Bool:
                x += QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(v.toBool() ? 1 : 0);
                break;
            case QMetaType::QDate:
                // Serial days counted from 1899-12-30, which agrees with the 1900 date system from
                // March 1900 on: 2024-03-15 becomes 45366. Style 1 is what makes a reader see a
                // date and not a plain number.
                x += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>")
                         .arg(ref)
                         .arg(QDate(1899, 12, 30).daysTo(v.toDate()));
                break;
            default:
                // 17 significant digits are enough for a double to read back as the same value.
                x += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17));
            }
        }
        x += QStringLiteral("</row>");
    }
    return x + QStringLiteral("</sheetData></worksheet>");
}

// The date1904 flag changes only the workbook properties; day numbers in the sheets stay as they
// are, so a sheet from sheetXml() then reads 1462 days later. False is returned for a failed open,
// part or final close.
bool write(const QString &fileName, const std::vector<Sheet> &sheets, const QStringList &shared, bool date1904)
{
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // Serves both as the r: namespace and as the stem of the relationship types below.
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QString types = QStringLiteral("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>");
    QString wb = QStringLiteral("<?xml version=\"1.0\"?><workbook xmlns=\"%1\" xmlns:r=\"%2\"><workbookPr%3/><sheets>")
                     .arg(ns, rel, date1904 ? QStringLiteral(" date1904=\"1\"") : QString());
    QString wbRels = QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (int i = 0; i < int(sheets.size()); ++i) {
        // Sheet i is numbered i + 1 in three places that must agree: the r:id here, the
        // relationship's Id and Target, and the part name in the last loop. The first sheet is
        // rId1 and sheet1.xml.
        wb += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(esc(sheets[i].name)).arg(i + 1);
        wbRels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                      .arg(i + 1)
                      .arg(rel);
    }
    wb += QStringLiteral("</sheets></workbook>");
    // The ids rS and rT cannot collide with the numbered rId ones, however many sheets there are.
    wbRels += QStringLiteral("<Relationship Id=\"rS\" Type=\"%1/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                             "<Relationship Id=\"rT\" Type=\"%1/styles\" Target=\"styles.xml\"/></Relationships>")
                  .arg(rel);
    QString sst = QStringLiteral("<?xml version=\"1.0\"?><sst xmlns=\"%1\">").arg(ns);
    // Order is kept and duplicates stay, as cells refer to positions. Without xml:space a reader
    // may drop leading and trailing blanks.
    for (const QString &s : shared)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(esc(s));
    sst += QStringLiteral("</sst>");
    // Style 1 shows a date; style 2 a custom date format; style 3 a plain number format.
    const QString styles = QStringLiteral("<?xml version=\"1.0\"?><styleSheet xmlns=\"%1\"><numFmts count=\"2\">"
                                          "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                                          "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot;元&quot;\"/></numFmts>"
                                          "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                                          "<xf numFmtId=\"165\"/></cellXfs></styleSheet>")
                               .arg(ns);
    // The first part that fails stops the chain, and the sheets are then left out as well.
    bool ok = add(zip, QStringLiteral("[Content_Types].xml"), types)
              && add(zip, QStringLiteral("_rels/.rels"),
                     QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
                         .arg(rel))
              && add(zip, QStringLiteral("xl/workbook.xml"), wb) && add(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels)
              && add(zip, QStringLiteral("xl/sharedStrings.xml"), sst) && add(zip, QStringLiteral("xl/styles.xml"), styles);
    for (int i = 0; ok && i < int(sheets.size()); ++i)
        ok = add(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i].xml);
    // Closing writes the zip's central directory, so its error can only be checked afterwards; it
    // is done after a failed part too.
    zip.close();
    return ok && zip.getZipError() == 0;
}

} // namespace SampleXlsx
