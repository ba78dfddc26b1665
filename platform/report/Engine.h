#pragma once
#include "platform/report/Template.h"

#include <QDate>
#include <QHash>
#include <QRectF>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace db {
class DataSet;
}

namespace report {

// Rows a template reads: "主表" (one record) and "从表" (every record). Field names match
// without regard to case.
// (Not "Source": core's report statements have a struct of that name in this namespace.)
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int fieldIndex(const QString &name) const = 0;   // -1 when absent
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    virtual bool isNull(int row, int field) const { return value(row, field).isNull(); }
};

// A dataset as a source; the current record only when asked (a master set on a list page).
class DataSetSource : public RowSource {
public:
    explicit DataSetSource(const db::DataSet &ds, bool currentOnly = false) : m_ds(ds), m_current(currentOnly) {}
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    bool isNull(int row, int field) const override;

private:
    const db::DataSet &m_ds;
    bool m_current;
};

// What one run of a template is given.
struct Inputs {
    const RowSource *master = nullptr;
    const RowSource *detail = nullptr;
    QHash<QString, QVariant> variables;         // keys in lower case
    QHash<QString, QString> masks;              // named masks (moneyset, ...), keys in lower case
    // The program's functions by lower-case name; a name not listed is an unknown function.
    QStringList functionNames;
    std::function<QVariant(const QString &name, const QVariantList &args)> function;
    QDate today;
    // Auto columns: the fields of 从表 in order with their captions (empty: every field).
    QStringList columns;
    QStringList captions;
    // Sources these inputs hold (master and detail may point into them): a document laid out
    // as needed keeps them as long as it lives.
    std::vector<std::shared_ptr<const RowSource>> held;
};

// One thing drawn on a page, in mm from the paper's top left.
// A long report holds a great many of them: the members are packed, and what only barcodes
// carry is apart.
struct Item {
    enum Kind : quint8 { Text, Line, Rect, Bars } kind = Text;
    bool bold = false;
    bool frame = false;
    bool wrap = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double fontSize = 9;
    double lineWidth = 0.2;
    QRectF rect;
    QString text;
    struct Code {
        std::vector<QRectF> bars;               // barcode modules, in mm
        QRectF textRect;                        // the human-readable line
    };
    std::shared_ptr<const Code> code;           // barcodes only
};

// A cell of a table export: what the band line shows, and the number behind it when the
// text is a single numeric expression.
struct Cell {
    double x = 0;
    QString text;
    std::optional<double> number;
};

using PageItems = std::vector<Item>;
using TableLine = std::vector<Cell>;

// A laid-out report: its pages, and the lines its table exports write. One laid out as
// needed knows at once where each band goes (band heights and row counts are enough for
// that), but makes the things of a page only when the page is asked for, and keeps only the
// last few made: a report of thousands of pages shows its first at once and holds the memory
// of a handful.
class Document {
public:
    Document() = default;
    // A document given whole.
    Document(double width, double height, std::vector<PageItems> pages, std::vector<TableLine> lines = {});

    double width = 210, height = 297;           // mm
    int pageCount() const;
    // The things drawn on a page (0-based; none past the last).
    std::shared_ptr<const PageItems> page(int index) const;
    // Paints a page; the painter's device resolution gives the scale.
    void paint(QPainter &p, int page) const;
    // Walks the lines of the table exports in order (one per band printed, page bands once):
    // `visit` gets each with how far the walk has come (`done` of about `total`); false from it
    // stops the walk, which then answers false.
    bool eachLine(const std::function<bool(const TableLine &line, int done, int total)> &visit) const;
    bool hasLines() const;
    // How many pages have been made so far (each counted once): every page of one given whole.
    int pagesMade() const;

    class Pages;

private:
    friend std::optional<Document> layoutAsNeeded(const Template &t, const Inputs &in, QString *error);
    std::shared_ptr<Pages> m_pages;
};

// Lays a template out once over the inputs, every page made. On failure (an absent field, a
// bad expression, a barcode that cannot be encoded) returns nothing and sets the reason.
std::optional<Document> layout(const Template &t, const Inputs &in, QString *error);

// The same document, its pages made as they are asked for: the inputs' sources (or those they
// hold) are read then, so they must stay as they are while it is in use. Fails as layout()
// does; a template with barcodes has its pages made once here, so that a code that cannot be
// encoded fails the print before anything shows.
std::optional<Document> layoutAsNeeded(const Template &t, const Inputs &in, QString *error);

// Checks every expression of the template against the inputs without laying it out.
bool check(const Template &t, const Inputs &in, QString *error);

// The text font: a Latin face first so digits keep their text in PDF, then the CJK face.
QFont reportFont(double pointSize, bool bold);

} // namespace report
