#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// A report template of our own format (FORMAT.md beside this file): the page in mm and a
// list of bands holding text, line, rectangle and barcode objects.
namespace report {

enum class BandKind { PageHeader, Title, Master, DetailHeader, Detail, DetailFooter, Summary, PageFooter };

enum class ObjectKind { Text, Line, Rect, Barcode };

struct Object {
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, w = 0, h = 0;          // mm, from the band's top left
    QString text;                               // text with [expressions]; a barcode's data
    double fontSize = 9;                        // points
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool frame = false;                         // a text's box drawn around it
    bool wrap = false;
    double lineWidth = 0.2;                     // mm
    QString symbology = QStringLiteral("code128");
    bool showText = true;                       // a barcode's human-readable line
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 6;                          // mm
    std::vector<Object> objects;
    bool autoColumns = false;                   // a cell per field of 从表
    QString padTo;                              // detail: pad to this many rows (an expression)
    bool everyPage = false;                     // detail header: repeated on each page
};

struct Page {
    double width = 210, height = 297;           // mm
    double left = 10, top = 10, right = 10, bottom = 10;
    int columns = 1;                            // labels across: detail rows fill a grid
    double columnGap = 0;
    bool landscape = false;
};

struct Template {
    static constexpr int Version = 1;
    QString name;
    Page page;
    std::vector<Band> bands;

    const Band *band(BandKind kind) const;
    double usableWidth() const { return page.width - page.left - page.right; }
    double columnWidth() const;

    // Parses a file's content; on failure returns false with the reason.
    bool parse(const QByteArray &json, QString *error);
    bool load(const QString &fileName, QString *error);
    QByteArray toJson() const;
    bool save(const QString &fileName, QString *error) const;
};

QString bandKindName(BandKind kind);

} // namespace report
