/*
 * Draws a barcode as plain rectangles: the symbology name picks a Zint id, Zint encodes the text
 * and lays it out as vectors, and these are scaled into the caller's box.
 */
#include "platform/report/Barcode.h"

#include <zint.h>

namespace report {

namespace {

// Ignores case and outer spaces; an empty name means Code 128, and 0 tells barcodeBars() the name
// is unknown.
int symbologyId(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == QLatin1String("code128")) return BARCODE_CODE128;
    if (n == QLatin1String("code39")) return BARCODE_CODE39;
    if (n == QLatin1String("ean13") || n == QLatin1String("ean")) return BARCODE_EANX;
    if (n == QLatin1String("qrcode") || n == QLatin1String("qr")) return BARCODE_QRCODE;
    return 0;
}

} // namespace

// On false `bars` is left empty and `error` is set; on success `error` is not touched.
bool barcodeBars(const QString &symbology, const QString &data, const QRectF &box,
                 std::vector<QRectF> *bars, QString *error)
{
    bars->clear();
    const int id = symbologyId(symbology);
    if (id == 0) {
        *error = QStringLiteral("未知的条码类型“%1”").arg(symbology);
        return false;
    }
    if (data.isEmpty()) {
        *error = QStringLiteral("条码内容为空");
        return false;
    }
    zint_symbol *s = ZBarcode_Create();
    if (!s) {
        *error = QStringLiteral("条码库不可用");
        return false;
    }
    s->symbology = id;
    s->show_hrt = 0;
    s->input_mode = UNICODE_MODE;
    s->whitespace_width = 10;   // the quiet zone scanners need
    const QByteArray utf8 = data.toUtf8();
    // Results below ZINT_ERROR are warnings, so the symbol is still drawn.
    int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(s, 0);
    if (rc >= ZINT_ERROR || !s->vector || s->vector->width <= 0 || s->vector->height <= 0) {
        *error = QString::fromUtf8(s->errtxt);
        // Only after errtxt is copied, as it lives inside the symbol.
        ZBarcode_Delete(s);
        return false;
    }
    // Square symbols keep their shape; linear ones stretch to the box.
    const bool square = id == BARCODE_QRCODE;
    double sx = box.width() / s->vector->width;
    double sy = box.height() / s->vector->height;
    double ox = box.left(), oy = box.top();
    if (square) {
        sx = sy = std::min(sx, sy);
        // Centred across only, top edge kept: a 50x50 symbol in a 100x60 box scales by 1.2 to 60
        // wide and moves right by 20.
        ox += (box.width() - s->vector->width * sx) / 2;
    }
    for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            bars->emplace_back(ox + r->x * sx, oy + r->y * sy, r->width * sx, r->height * sy);
    ZBarcode_Delete(s);
    return true;
}

} // namespace report
