/*
 * Runs command-line tools on a printed PDF and turns what they print or write into Qt values.
 * Pictures pass through a temporary directory that is removed when the function returns, so they
 * are read before that. A tool that is missing or too slow gives an empty result, not an error.
 */
#include "tests/common/PdfTools.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // False when the program could not start as well as after two minutes; both give empty output.
    if (!p.waitForFinished(120000))
        return {};
    return p.readAllStandardOutput();
}
} // namespace

namespace PdfTools {

QString text(const QString &pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

int pageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    // The number follows the six characters of "Pages:" after padding, so "Pages:   3" gives 3;
    // without such a line the count is 0.
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

QImage pageImage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    // With -singlefile no page number is added to the name, so the picture is page.png whichever
    // page was asked for.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                                     QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

bool sound(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // The exit code decides here, so run() does not serve; qpdf also exits with non-zero for mere
    // warnings, which count as not sound.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList barcodesInImage(const QString &image)
{
    const QString out = QString::fromUtf8(
        run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), image}));
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList barcodes(const QString &pdf)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("page"))});
    QStringList codes;
    // pdftoppm pads the page numbers to one width, so order by name is page order.
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &png : pages)
        codes += barcodesInImage(dir.filePath(png));
    return codes;
}

} // namespace PdfTools

namespace PdfTools {

QStringList barcodesInBoxes(const QString &pdf, const QList<QRectF> &boxes)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("page"))});
    QStringList codes;
    // Pixels per millimetre at 300 dpi, about 11.81: a box 50 mm wide is cut 590 pixels wide.
    const double k = 300 / 25.4;
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &png : pages) {
        const QImage page(dir.filePath(png));
        for (int i = 0; i < boxes.size(); ++i) {
            const QRectF &b = boxes[i];
            const QString cut = dir.filePath(QStringLiteral("box%1.png").arg(i));
            page.copy(QRect(int(b.x() * k), int(b.y() * k), int(b.width() * k), int(b.height() * k))).save(cut);
            // Codes come page by page, then box by box. A box where nothing is read adds no entry,
            // so positions in the list need not match the boxes.
            codes += barcodesInImage(cut);
        }
    }
    return codes;
}

} // namespace PdfTools
