#pragma once
#include <QImage>
#include <QString>
#include <QList>
#include <QRectF>
#include <QStringList>

// Reading printed output back with poppler-utils, qpdf and zbar-tools.
namespace PdfTools {
// The text of a PDF in reading order as pdftotext -layout gives it; empty when it cannot be read.
QString text(const QString &pdf);
int pageCount(const QString &pdf);
// One page (1-based) rendered by pdftoppm at `dpi`; null when it cannot be.
QImage pageImage(const QString &pdf, int page, int dpi);
// qpdf --check finds the file sound (its cross-reference table among the rest).
bool sound(const QString &pdf);
// Every barcode on every page, as read by zbarimg from a 300 dpi rendering.
QStringList barcodes(const QString &pdf);
// Barcodes box by box (mm from the page's top left) on every page: zbar reads a code once
// per picture, so labels that repeat a code are read apart.
QStringList barcodesInBoxes(const QString &pdf, const QList<QRectF> &boxes);
// Barcodes in one picture.
QStringList barcodesInImage(const QString &image);
} // namespace PdfTools
