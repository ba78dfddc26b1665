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
};

// A dataset as a source; the current record only when asked (a master set on a list page).
class DataSetSource : public RowSource {
public:
    explicit DataSetSource(const db::DataSet &ds, bool currentOnly = false) : m_ds(ds), m_current(currentOnly) {}
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;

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

struct Document {
    double width = 210, height = 297;           // mm
    std::vector<std::vector<Item>> pages;
    std::vector<std::vector<Cell>> lines;       // one per band printed, page bands once
    int pageCount() const { return int(pages.size()); }
    // Paints a page; the painter's device resolution gives the scale.
    void paint(QPainter &p, int page) const;
};

// Lays a template out once over the inputs. On failure (an absent field, a bad
// expression, a barcode that cannot be encoded) returns nothing and sets the reason.
std::optional<Document> layout(const Template &t, const Inputs &in, QString *error);

// Checks every expression of the template against the inputs without laying it out.
bool check(const Template &t, const Inputs &in, QString *error);

// The text font: a Latin face first so digits keep their text in PDF, then the CJK face.
QFont reportFont(double pointSize, bool bold);

} // namespace report
