#pragma once
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// Draws a text in a box as QPainter::drawText(box, flags, text) does, in the same place
// and clipped to the box only where it overflows it, but shapes each text once: a report
// repeats the same texts in the same boxes page after page, and shaping is most of the
// cost of its painting. The painter's font is left as it was.
class TextRuns {
public:
    explicit TextRuns(QPainter &p);
    ~TextRuns();
    TextRuns(const TextRuns &) = delete;
    TextRuns &operator=(const TextRuns &) = delete;

    void draw(const QRectF &box, int flags, const QString &text, double pointSize, bool bold);

private:
    struct Font;
    const Font &font(double pointSize, bool bold);

    QPainter &m_p;
    struct Fonts;
    Fonts *m_fonts;
};

} // namespace report
