/*
 * Turns a laid-out Document into files or a print job. The paged outputs (PDF, JPEG, printer) draw
 * through Document::paint, while the table outputs (xlsx, HTML, CSV) walk Document::eachLine. The
 * file writers reserve their name by creating an empty file through claim() before filling it, and
 * delete what they wrote on the failures they report. Progress callbacks go through going(), which
 * supplies the reason when a callback stops the work. Failure reasons are written through `error`
 * without a null test, so callers must pass a real string.
 */
#include "platform/report/Output.h"
#include "platform/report/PdfText.h"
#include "platform/xlsx/Xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <stdexcept>

namespace report {

namespace {

// Creates the file empty, as a reservation. On success the empty file stays behind, so a caller
// that fails later has to remove it.
bool claim(const QString &fileName, QString *error)
{
    QFile f(fileName);
    // NewOnly makes the existence test and the creation one step; a separate exists() check first
    // would leave a gap in which another program could create the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QFileInfo::exists(fileName) ? QStringLiteral("文件已经存在：%1").arg(fileName) : f.errorString();
        return false;
    }
    return true;
}

bool writeText(const QString &fileName, const QByteArray &content, QString *error)
{
    if (!claim(fileName, error))
        return false;
    // The name is now ours, so reopening with Truncate cannot destroy somebody else's file.
    QFile f(fileName);
    // The flush belongs to the test: write() may only fill QFile's buffer, and a full disk can
    // first show up when the buffer goes out.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !f.flush()) {
        *error = f.errorString();
        // The error text is taken before this close, which can clear it, and the removal comes
        // after, since Windows does not delete a file that is still open.
        f.close();
        QFile::remove(fileName);
        return false;
    }
    return true;
}

QString htmlEscape(const QString &s)
{
    // Escaping comes first; done the other way round, the inserted <br> would itself be escaped
    // and shown as text.
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// Quotes a field only when it holds a comma, a quote or a line break, doubling inner quotes: 5"
// pipe becomes "5"" pipe", and plain text passes unchanged.
QString csvField(const QString &s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Tells the progress of step `done` of `total`; false (with the reason) when it says stop.
bool going(const Progress &progress, int done, int total, QString *error)
{
    // An empty Progress means nobody is watching, so the work goes on; calling it would throw
    // std::bad_function_call.
    if (!progress || progress(done, total))
        return true;
    *error = stoppedReason();
    return false;
}

// The system's printers.
class SystemPrinters : public Printers {
public:
    QStringList installed() override { return QPrinterInfo::availablePrinterNames(); }
    bool print(const Document &doc, const QString &name, QPrinter *printer, QString *error) override
    {
        if (!name.isEmpty())
            printer->setPrinterName(name);
        setPaper(printer, doc);
        return paintDocument(doc, printer, error);
    }
};

// The override set by Printers::install(), not owned: it must outlive its use, or be reset with
// nullptr first.
Printers *installedPrinters = nullptr;

} // namespace

QString stoppedReason() { return QStringLiteral("导出已取消"); }

void setPaper(QPrinter *printer, const Document &doc)
{
    // Full page mode comes before the margins, because outside it margins below the printer's own
    // minimum are refused. Zero margins put the origin at the paper's corner, from which the
    // document's items are measured.
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(QSizeF(doc.width, doc.height), QPageSize::Millimeter));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool paintDocument(const Document &doc, QPagedPaintDevice *device, QString *error, const Progress &progress)
{
    QPainter p;
    if (!p.begin(device)) {
        *error = QStringLiteral("无法开始打印作业");
        return false;
    }
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (!going(progress, i, doc.pageCount(), error)) {
            p.end();
            return false;
        }
        // begin() has already opened the first page, so a new one is started only from the second
        // on; otherwise the output would begin with a blank sheet.
        if (i > 0 && !device->newPage()) {
            *error = QStringLiteral("无法开始新的一页");
            p.end();
            return false;
        }
        doc.paint(p, i);
    }
    // Ended by hand rather than by the destructor, so that a job failing at its very end is
    // reported.
    if (!p.end()) {
        *error = QStringLiteral("打印作业未能完成");
        return false;
    }
    return true;
}

bool writePdf(const Document &doc, const QString &fileName, QString *error, const Progress &progress)
{
    if (!claim(fileName, error))
        return false;
    // The inner block makes the writer go out of scope, and so finish and close the file, before
    // the file is read back below.
    bool ok;
    {
        QPdfWriter w(fileName);
        w.setResolution(600);
        w.setPageSize(QPageSize(QSizeF(doc.width, doc.height), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setCreator(QStringLiteral("Varnel"));
        // The last step is the text maps' mending below.
        const int steps = doc.pageCount() + 1;
        // Restates the page progress against the larger total. With 3 pages the callback sees 0, 1
        // and 2 of 4 here, then 3 of 4 before the text maps. Without a callback an empty Progress
        // is passed on, since the wrapper would call it blindly.
        ok = paintDocument(doc, &w, error, progress ? Progress([&](int done, int) { return progress(done, steps); }) : Progress());
    }
    if (ok)
        ok = going(progress, doc.pageCount(), doc.pageCount() + 1, error);
    if (ok) {
        // The text a reader takes from the file is the text the page shows.
        QFile f(fileName);
        if (f.open(QIODevice::ReadWrite)) {
            const QByteArray written = f.readAll();
            const QByteArray mended = ideographTextMaps(written);
            // Rewritten only when the bytes changed. Cutting the file to zero also brings the
            // position back from the end, where readAll() left it, so the write starts at the
            // first byte.
            if (mended != written && (!f.resize(0) || f.write(mended) != mended.size())) {
                *error = QStringLiteral("PDF文件写入失败：%1").arg(f.errorString());
                ok = false;
            }
        }
    }
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

QStringList jpegFileNames(const Document &doc, const QString &fileName)
{
    if (doc.pageCount() <= 1)
        return {fileName};
    const QFileInfo fi(fileName);
    // completeBaseName() drops only the last suffix: for three pages, out/a.b.jpg gives
    // out/a.b_1.jpg to out/a.b_3.jpg.
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QStringLiteral("jpg") : fi.suffix();
    QStringList names;
    for (int i = 1; i <= doc.pageCount(); ++i)
        names << QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(ext);
    return names;
}

bool writeJpeg(const Document &doc, const QString &fileName, QString *error, int dpi, const Progress &progress)
{
    // All names are checked before anything is painted, so a clash on the last page is found
    // before the first is written.
    const QStringList names = jpegFileNames(doc, fileName);
    for (const QString &n : names)
        if (QFileInfo::exists(n)) {
            *error = QStringLiteral("文件已经存在：%1").arg(n);
            return false;
        }
    QStringList written;
    // Deletes the pages finished so far and answers false, so that a failing step can simply
    // return it.
    auto undo = [&] {
        for (const QString &n : written)
            QFile::remove(n);
        return false;
    };
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (!going(progress, i, doc.pageCount(), error))
            return undo();
        const double k = dpi / 25.4;
        // Rounded to the nearest pixel: A4 at 150 dpi is 1240.16 by 1753.94, giving 1240 by 1754.
        // The dots per metre (5906 here) must be set before painting, as the document takes its
        // scale from the device's resolution.
        QImage img(int(doc.width * k + 0.5), int(doc.height * k + 0.5), QImage::Format_RGB32);
        img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        img.fill(Qt::white);
        {
            QPainter p(&img);
            doc.paint(p, i);
        }
        if (!claim(names[i], error))
            return undo();
        // Listed before saving, so that undo() also removes a page whose save fails halfway.
        written << names[i];
        if (!img.save(names[i], "JPG", 90)) {
            *error = QStringLiteral("无法写入 %1").arg(names[i]);
            return undo();
        }
    }
    return true;
}

bool writeXlsx(const Document &doc, const QString &fileName, const QString &sheet, QString *error,
               const Progress &progress)
{
    const xlsx::Api *x = xlsx::api();
    if (!x) {
        *error = QStringLiteral("无法载入 xlsx 库");
        return false;
    }
    if (!claim(fileName, error))
        return false;
    lxw_workbook *book = x->workbook_new(QFile::encodeName(fileName).constData());
    if (!book) {
        QFile::remove(fileName);
        *error = QStringLiteral("无法创建工作簿");
        return false;
    }
    // Excel allows at most 31 characters in a sheet name and none of the characters below. An
    // empty name is passed as null, which lets the library choose its default.
    QString title = sheet.left(31);
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar &c : title)
        if (bad.contains(c))
            c = QLatin1Char('_');
    lxw_worksheet *ws = x->workbook_add_worksheet(book, title.isEmpty() ? nullptr : title.toUtf8().constData());
    // `ok` carries the outcome out of the walk, and `stopped` tells a cancellation from a write
    // error, so that the reason set by going() is not overwritten below.
    bool ok = ws != nullptr, stopped = false;
    lxw_row_t row = 0;
    if (ok)
        doc.eachLine([&](const TableLine &line, int done, int total) {
            if (!going(progress, done, total, error)) {
                stopped = true;
                return ok = false;
            }
            // The column is the cell's index in its line; its x position plays no part.
            for (size_t c = 0; ok && c < line.size(); ++c) {
                const Cell &cell = line[c];
                if (cell.number)
                    ok = x->worksheet_write_number(ws, row, lxw_col_t(c), *cell.number, nullptr) == LXW_NO_ERROR;
                else
                    ok = x->worksheet_write_string(ws, row, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr)
                         == LXW_NO_ERROR;
            }
            ++row;
            return ok;
        });
    // Closed even after a failure, because this call also frees the workbook; it comes before the
    // removal, as closing is what writes the file.
    const bool closed = x->workbook_close(book) == LXW_NO_ERROR;
    if (!ok || !closed) {
        QFile::remove(fileName);
        if (!stopped)
            *error = QStringLiteral("写入工作簿失败");
        return false;
    }
    return true;
}

bool writeHtml(const Document &doc, const QString &fileName, const QString &title, QString *error,
               const Progress &progress)
{
    // The text is gathered in memory and the file is touched only at the end, so a stopped walk
    // has nothing to remove.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                                  "<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n")
                       .arg(htmlEscape(title));
    const bool whole = doc.eachLine([&](const TableLine &line, int done, int total) {
        if (!going(progress, done, total, error))
            return false;
        html += QLatin1String("<tr>");
        for (const Cell &c : line) {
            html += c.number ? QLatin1String("<td align=\"right\">") : QLatin1String("<td>");
            html += htmlEscape(c.text);
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>\n");
        return true;
    });
    if (!whole)
        return false;
    html += QLatin1String("</table>\n</body></html>\n");
    return writeText(fileName, html.toUtf8(), error);
}

bool writeCsv(const Document &doc, const QString &fileName, QString *error, const Progress &progress)
{
    QString csv;
    const bool whole = doc.eachLine([&](const TableLine &line, int done, int total) {
        if (!going(progress, done, total, error))
            return false;
        QStringList fields;
        for (const Cell &c : line)
            fields << csvField(c.text);
        csv += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
        return true;
    });
    if (!whole)
        return false;
    return writeText(fileName, csv.toUtf8(), error);
}

Printers &Printers::current()
{
    static SystemPrinters system;
    return installedPrinters ? *installedPrinters : system;
}

void Printers::install(Printers *p) { installedPrinters = p; }

QStringList PdfPrinters::installed()
{
    if (failList)
        throw std::runtime_error("打印服务不可用");
    return m_names;
}

bool PdfPrinters::print(const Document &doc, const QString &name, QPrinter *, QString *error)
{
    if (refuse) {
        *error = QStringLiteral("打印机拒绝了作业");
        return false;
    }
    // Recorded before writing, so the file number counts accepted jobs across all names: a dialog
    // job and then one on A give dialog-1.pdf and A-2.pdf. `files` grows only when the PDF
    // succeeds.
    printed << name;
    const QString file = QDir(m_dir).filePath(QStringLiteral("%1-%2.pdf").arg(name.isEmpty() ? QStringLiteral("dialog") : name)
                                                 .arg(printed.size()));
    if (!writePdf(doc, file, error))
        return false;
    files << file;
    return true;
}

Template defaultTemplate(const QString &title, const QStringList &subtitles)
{
    Template t;
    t.name = title;
    t.page.landscape = false;
    const double w = t.usableWidth();
    Band titleBand;
    titleBand.kind = BandKind::Title;
    Object head;
    head.x = 0;
    head.y = 0;
    head.w = w;
    head.h = 10;
    head.text = title;
    head.fontSize = 16;
    head.bold = true;
    head.align = Qt::AlignCenter;
    titleBand.objects.push_back(head);
    // Subtitles stack below the 10-high heading with a gap of 1, each 6 high. Two of them move y
    // from 11 to 23, so the band becomes 25 high; with none it is 13.
    double y = 11;
    for (const QString &s : subtitles) {
        Object o;
        o.y = y;
        o.w = w;
        o.h = 6;
        o.text = s;
        o.fontSize = 9;
        o.align = Qt::AlignCenter;
        titleBand.objects.push_back(o);
        y += 6;
    }
    titleBand.height = y + 2;
    t.bands.push_back(titleBand);
    Band dh;
    dh.kind = BandKind::DetailHeader;
    dh.height = 7;
    dh.autoColumns = true;
    dh.everyPage = true;
    t.bands.push_back(dh);
    Band d;
    d.kind = BandKind::Detail;
    d.height = 6;
    d.autoColumns = true;
    t.bands.push_back(d);
    Band sum;
    sum.kind = BandKind::Summary;
    sum.height = 6;
    sum.autoColumns = true;
    t.bands.push_back(sum);
    Band foot;
    foot.kind = BandKind::PageFooter;
    foot.height = 8;
    Object pn;
    pn.y = 2;
    pn.w = w;
    pn.h = 6;
    pn.text = QStringLiteral("第 [Page] 页 共 [TotalPages] 页");
    pn.align = Qt::AlignCenter;
    foot.objects.push_back(pn);
    t.bands.push_back(foot);
    return t;
}

} // namespace report
