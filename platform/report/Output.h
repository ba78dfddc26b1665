#pragma once
#include "platform/report/Engine.h"

#include <QStringList>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;

namespace report {

// How far a long write has come, told now and then: `done` of `total` steps (pages, or lines
// of a table). Answering false stops the write.
using Progress = std::function<bool(int done, int total)>;
// The reason a writer gives when its progress stopped it.
QString stoppedReason();

// Each writer refuses a file that exists and removes what it wrote when it fails or is
// stopped; false with the reason.
bool writePdf(const Document &doc, const QString &fileName, QString *error, const Progress &progress = {});
// A file per page: the name itself for one page, name_1.jpg, name_2.jpg... for more.
bool writeJpeg(const Document &doc, const QString &fileName, QString *error, int dpi = 150,
               const Progress &progress = {});
QStringList jpegFileNames(const Document &doc, const QString &fileName);
bool writeXlsx(const Document &doc, const QString &fileName, const QString &sheet, QString *error,
               const Progress &progress = {});
bool writeHtml(const Document &doc, const QString &fileName, const QString &title, QString *error,
               const Progress &progress = {});
bool writeCsv(const Document &doc, const QString &fileName, QString *error, const Progress &progress = {});

// Paints every page on a device already begun (a printer, a PDF writer).
bool paintDocument(const Document &doc, QPagedPaintDevice *device, QString *error, const Progress &progress = {});
// Sets a printer to the document's paper.
void setPaper(QPrinter *printer, const Document &doc);

// The printers the program may print on. The system's list by default; tests install a
// list of their own whose printers write PDF files.
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList installed() = 0;                       // throws std::runtime_error
    // Prints the document on the named printer, or on the printer set up in the print
    // dialog when the name is empty.
    virtual bool print(const Document &doc, const QString &name, QPrinter *printer, QString *error) = 0;

    static Printers &current();
    static void install(Printers *p);                         // not owned; nullptr: the system's
};

// Fake printers for tests: each name prints into dir/<name>-<n>.pdf.
class PdfPrinters : public Printers {
public:
    PdfPrinters(QStringList names, QString dir) : m_names(std::move(names)), m_dir(std::move(dir)) {}
    QStringList installed() override;
    bool print(const Document &doc, const QString &name, QPrinter *printer, QString *error) override;
    QStringList printed;                                        // the names used, in order
    QStringList files;                                          // the PDF files written
    bool refuse = false;                                        // every job fails
    bool failList = false;                                      // listing the printers fails

private:
    QStringList m_names;
    QString m_dir;
};

// The default template over 从表: the title, lines under it (company, period), a column
// per field and the sums of numeric columns, page numbers at the foot.
Template defaultTemplate(const QString &title, const QStringList &subtitles);

} // namespace report
