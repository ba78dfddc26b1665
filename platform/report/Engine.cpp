/*
 * Turns a report template and its inputs into pages of placed items and lines for table export,
 * and paints those pages. Bracketed expressions are parsed into Node trees when the bands are
 * compiled, then a plan of positions is made from band heights and row counts alone, and a page's
 * texts are evaluated when that page is made from the plan. Runner::prepare() must therefore
 * succeed before make() is called. A Document reads its pages through Document::Pages, either made
 * whole by layout() or one at a time by layoutAsNeeded(), where both kinds end in the same
 * Runner::make().
 */
#include "platform/report/Engine.h"
#include "platform/report/Barcode.h"
#include "platform/report/TextRuns.h"
#include "platform/db/DataSet.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <list>
#include <map>

namespace report {

// ---- sources ----

int DataSetSource::fieldIndex(const QString &name) const { return m_ds.FieldIndex(name); }
QStringList DataSetSource::fieldNames() const { return m_ds.FieldNames(); }
int DataSetSource::rowCount() const
{
    // An inactive data set counts as empty, which keeps eval() from asking it for a master value.
    if (!m_ds.Active())
        return 0;
    // With m_current set the source stands for the single record the data set is on, so it has one
    // row, or none when RecNo() is negative.
    if (m_current)
        return m_ds.RecNo() >= 0 ? 1 : 0;
    return m_ds.RecordCount();
}
QVariant DataSetSource::value(int row, int field) const
{
    // In current-record mode the caller's row is ignored. That is why eval() can ask the master
    // for row 0 and get the record the data set is on.
    return m_ds.Value(m_current ? m_ds.RecNo() : row, field);
}
bool DataSetSource::isNull(int row, int field) const
{
    return m_ds.IsNull(m_current ? m_ds.RecNo() : row, field);
}

namespace {

// Stands in for the page count while expressions are evaluated; place() swaps it for the number
// afterwards. The control characters at both ends keep it from matching ordinary report text.
const QString TotalPagesMark = QStringLiteral("\u0001TP\u0001");

// ---- expressions ----

struct Node {
    // Which members matter depends on op: value for Num and Str, field for Master, Detail and Sum,
    // name for Var and Call, kids for Call and the operators.
    enum Op { Num, Str, Master, Detail, Var, Page, TotalPages, Today, Line, Sum, Count, Call,
              Neg, Add, Sub, Mul, Div } op = Num;
    QVariant value;
    int field = -1;
    QString name;
    std::vector<Node> kids;
};

// State while one band instance is evaluated.
struct Scope {
    int row = -1;          // detail row, -1 on bands without one and on padding rows
    int line = 0;          // running line number of the detail band
    int page = 1;
};

// Recursive descent over one bracket's text, one method per level of precedence: additive,
// multiplicative, unary, primary. So 2+3*4 becomes Add(2, Mul(3, 4)). Names are resolved against
// the inputs during parsing, so an unknown field, variable or function fails at compile time and
// not on a printed page. The inputs are held by reference and must outlive the parser.
class Parser {
public:
    Parser(const QString &text, const Inputs &in) : m_s(text), m_in(in) {}

    // The whole text has to be used up: "1 2" parses the 1 and then fails on the leftover 2. On
    // failure *out may hold part of a tree and must not be evaluated.
    bool parse(Node *out, QString *error)
    {
        *out = additive();
        skip();
        // Leftover text is reported only when nothing failed earlier, since an earlier error is
        // usually what left it there.
        if (m_error.isEmpty() && m_p < m_s.size())
            m_error = QStringLiteral("无法识别“%1”").arg(m_s.mid(m_p));
        if (!m_error.isEmpty()) {
            *error = QStringLiteral("表达式 [%1] 有误：%2").arg(m_s, m_error);
            return false;
        }
        return true;
    }

private:
    void skip()
    {
        while (m_p < m_s.size() && m_s[m_p].isSpace())
            ++m_p;
    }
    // Skips spaces even when the character does not match, but moves past a character only on a
    // match, so callers can try one after another.
    bool eat(QChar c)
    {
        skip();
        if (m_p < m_s.size() && m_s[m_p] == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    Node binary(Node::Op op, Node a, Node b)
    {
        Node n;
        n.op = op;
        n.kids.push_back(std::move(a));
        n.kids.push_back(std::move(b));
        return n;
    }
    // Looping, and wrapping the tree so far as the left kid, makes the operators group from the
    // left: 10-4-3 is (10-4)-3 = 3, not 10-(4-3) = 9.
    Node additive()
    {
        Node n = multiplicative();
        for (;;) {
            if (eat(QLatin1Char('+'))) n = binary(Node::Add, std::move(n), multiplicative());
            else if (eat(QLatin1Char('-'))) n = binary(Node::Sub, std::move(n), multiplicative());
            else return n;
        }
    }
    Node multiplicative()
    {
        Node n = unary();
        for (;;) {
            if (eat(QLatin1Char('*'))) n = binary(Node::Mul, std::move(n), unary());
            else if (eat(QLatin1Char('/'))) n = binary(Node::Div, std::move(n), unary());
            else return n;
        }
    }
    // Calls itself, so --5 gives 5, and binds tighter than the binary operators: -2*3 is
    // Mul(Neg(2), 3).
    Node unary()
    {
        if (eat(QLatin1Char('-'))) {
            Node n;
            n.op = Node::Neg;
            n.kids.push_back(unary());
            return n;
        }
        return primary();
    }
    // Letters are judged by Unicode, so Chinese set and field names are read whole. Returns an
    // empty string when no name starts here; the caller has to check for that.
    QString identifier()
    {
        skip();
        const int start = m_p;
        while (m_p < m_s.size() && (m_s[m_p].isLetterOrNumber() || m_s[m_p] == QLatin1Char('_')))
            ++m_p;
        return m_s.mid(start, m_p - start);
    }
    // Keeps the first error. Parsing goes on after it with a placeholder node, and what fails
    // later is often just a consequence.
    void error(const QString &e)
    {
        if (m_error.isEmpty())
            m_error = e;
    }
    // Called once the set name and the dot are consumed. The name 主表 picks the master source,
    // another name the detail source. A source that was not given leaves the index at -1 and so
    // ends in the same error as an unknown field.
    Node field(const QString &set)
    {
        Node n;
        const QString name = identifier();
        const bool master = set == QStringLiteral("主表");
        const RowSource *src = master ? m_in.master : m_in.detail;
        n.op = master ? Node::Master : Node::Detail;
        n.name = name;
        n.field = src ? src->fieldIndex(name) : -1;
        if (n.field < 0)
            error(QStringLiteral("数据集“%1”没有字段“%2”").arg(set, name));
        return n;
    }
    Node primary()
    {
        skip();
        Node n;
        if (m_p >= m_s.size()) {
            error(QStringLiteral("表达式不完整"));
            return n;
        }
        const QChar c = m_s[m_p];
        if (c == QLatin1Char('(')) {
            ++m_p;
            n = additive();
            if (!eat(QLatin1Char(')')))
                error(QStringLiteral("缺少“)”"));
            return n;
        }
        if (c == QLatin1Char('\'')) {
            // The text runs to the next quote with no escape, so a literal cannot contain a single
            // quote.
            const int end = m_s.indexOf(QLatin1Char('\''), m_p + 1);
            if (end < 0) {
                error(QStringLiteral("文字缺少结束的引号"));
                // Jumping to the end stops the callers from parsing the inside of the unclosed
                // text as an expression.
                m_p = int(m_s.size());
                return n;
            }
            n.op = Node::Str;
            n.value = m_s.mid(m_p + 1, end - m_p - 1);
            m_p = end + 1;
            return n;
        }
        if (c.isDigit()) {
            const int start = m_p;
            while (m_p < m_s.size() && (m_s[m_p].isDigit() || m_s[m_p] == QLatin1Char('.')))
                ++m_p;
            n.op = Node::Num;
            n.value = m_s.mid(start, m_p - start).toDouble();
            return n;
        }
        const QString id = identifier();
        if (id.isEmpty()) {
            error(QStringLiteral("无法识别“%1”").arg(m_s.mid(m_p)));
            m_p = int(m_s.size());
            return n;
        }
        // The dot is tested before the bracket and before the variables, so a name followed by a
        // dot is taken as a data set even if a variable is called the same.
        if (eat(QLatin1Char('.')))
            return field(id);
        // Functions and variables are looked up in lower case, so the inputs must hold their names
        // in lower case. Set and field names go through as written.
        const QString key = id.toLower();
        if (eat(QLatin1Char('('))) {
            std::vector<Node> args;
            skip();
            if (!eat(QLatin1Char(')'))) {
                // COUNT(从表) names the set, not a value.
                const int save = m_p;
                // A trial read: for SUM(从表.数量) it takes 从表, finds that this is not COUNT(从表), and
                // goes back to the saved position so that the argument is parsed as an expression.
                const QString setName = identifier();
                if (key == QLatin1String("count") && setName == QStringLiteral("从表") && eat(QLatin1Char(')'))) {
                    n.op = Node::Count;
                    return n;
                }
                m_p = save;
                do
                    args.push_back(additive());
                while (eat(QLatin1Char(',')));
                if (!eat(QLatin1Char(')')))
                    error(QStringLiteral("缺少“)”"));
            }
            if (key == QLatin1String("count")) {
                n.op = Node::Count;
            } else if (key == QLatin1String("sum")) {
                // SUM takes one plain detail field, because the total is worked out and cached by
                // field index. SUM(从表.数量*2) is refused here.
                if (args.size() != 1 || args[0].op != Node::Detail)
                    error(QStringLiteral("SUM 只能合计从表的字段"));
                n.op = Node::Sum;
                // SUM() with no argument has already recorded an error but still gets here, so
                // args[0] must not be touched.
                n.field = args.empty() ? -1 : args[0].field;
            } else if (m_in.functionNames.contains(key)) {
                n.op = Node::Call;
                n.name = key;
                n.kids = std::move(args);
            } else {
                error(QStringLiteral("未知的函数“%1”").arg(id));
            }
            return n;
        }
        // The built-in names are tested first and therefore win over a variable of the same name.
        if (key == QLatin1String("page")) n.op = Node::Page;
        else if (key == QLatin1String("totalpages")) n.op = Node::TotalPages;
        else if (key == QLatin1String("date")) n.op = Node::Today;
        else if (key == QLatin1String("line")) n.op = Node::Line;
        else if (m_in.variables.contains(key)) {
            n.op = Node::Var;
            n.name = key;
        } else {
            error(QStringLiteral("未知的变量“%1”").arg(id));
        }
        return n;
    }

    QString m_s;
    const Inputs &m_in;
    int m_p = 0;
    QString m_error;
};

// Goes by the stored type, not the content: a text "12" is not a number here. This decides column
// alignment, which format() branch applies and whether an exported cell carries a numeric value.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// NULL and text that does not read as a number count as 0, so such a row adds nothing to a sum and
// arithmetic does not fail on it.
double toNumber(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// A text made of literal pieces and compiled expressions.
struct Piece {
    // literal is used when isExpr is false, expr and mask when it is true.
    QString literal;
    bool isExpr = false;
    Node expr;
    QString mask;
};

struct CompiledObject {
    // Points into the template's band or at the Runner's m_autoObject, so both must stay where
    // they are as long as the compiled bands are in use.
    const Object *object = nullptr;
    std::vector<Piece> pieces;
    double x = 0, w = 0;        // auto columns place their own cells
    Qt::Alignment align;
    bool frame = false;
    bool bold = false;
    bool countsPages = false;   // the text names the page count, known once every page is laid out
};

// Searches the whole tree, so a page count nested in a sum or a function argument is found too. A
// miss would leave the raw mark in the printed text, since place() replaces it only where
// countsPages is set.
bool namesPageCount(const Node &n)
{
    return n.op == Node::TotalPages || std::any_of(n.kids.begin(), n.kids.end(), namesPageCount);
}

// Carries one template and one set of inputs from compiling to finished pages. Call prepare()
// once, then make() for the pages wanted, in any order. Sums and column types are cached on first
// use, so the detail rows must not change in between.
class Runner {
public:
    Runner(const Template &t, const Inputs &in) : m_t(t), m_in(in) {}

    bool compile(const Band &band, std::vector<CompiledObject> *out, QString *error)
    {
        for (const Object &o : band.objects) {
            CompiledObject c;
            c.object = &o;
            c.x = o.x;
            c.w = o.w;
            c.align = o.align;
            c.frame = o.frame;
            c.bold = o.bold;
            // Lines and rectangles print no text, so a text set on them is not compiled and cannot
            // cause an error.
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                if (!compileText(o.text, &c.pieces, error))
                    return false;
            c.countsPages = std::any_of(c.pieces.begin(), c.pieces.end(),
                                        [](const Piece &p) { return p.isExpr && namesPageCount(p.expr); });
            out->push_back(std::move(c));
        }
        // The generated cells come after the band's own objects and do not replace them.
        if (band.autoColumns)
            autoColumns(band, out);
        return true;
    }

    // Cuts a text at its brackets: "第[Page]页" gives the literal 第, the expression Page and the
    // literal 页. A "]" outside brackets stays plain text, while a "[" without its "]" is an error.
    bool compileText(const QString &text, std::vector<Piece> *pieces, QString *error)
    {
        int p = 0;
        while (p < text.size()) {
            const int open = text.indexOf(QLatin1Char('['), p);
            if (open < 0) {
                pieces->push_back({text.mid(p), false, {}, {}});
                break;
            }
            if (open > p)
                pieces->push_back({text.mid(p, open - p), false, {}, {}});
            // The first "]" closes the expression, even inside quotes, so a quoted text in an
            // expression cannot contain one.
            const int close = text.indexOf(QLatin1Char(']'), open);
            if (close < 0) {
                *error = QStringLiteral("“%1”缺少“]”").arg(text);
                return false;
            }
            QString body = text.mid(open + 1, close - open - 1);
            Piece piece;
            piece.isExpr = true;
            // The body is split at the first bar before it is parsed. In "[从表.price|0.00]" the
            // expression is 从表.price and the mask 0.00.
            const int bar = body.indexOf(QLatin1Char('|'));
            if (bar >= 0) {
                piece.mask = body.mid(bar + 1).trimmed();
                body.truncate(bar);
                // A mask may be the name of one defined in the inputs, looked up in lower case.
                // When there is none by that name, the text itself is the mask.
                const QString named = m_in.masks.value(piece.mask.toLower());
                if (!named.isEmpty())
                    piece.mask = named;
            }
            if (!Parser(body, m_in).parse(&piece.expr, error))
                return false;
            pieces->push_back(std::move(piece));
            p = close + 1;
        }
        return true;
    }

    // A cell per column of 从表 across the band: captions in the header, values in the
    // detail, sums of the numeric columns in the footer and the summary.
    void autoColumns(const Band &band, std::vector<CompiledObject> *out)
    {
        // Leaving on an empty list also covers a missing detail source and avoids dividing the
        // width by zero below.
        const QStringList cols = columns();
        if (cols.isEmpty())
            return;
        // The columns share the width equally: six columns over 180 mm get 30 mm each, the third
        // starting at 60 mm.
        const double width = m_t.columnWidth() / cols.size();
        for (int i = 0; i < cols.size(); ++i) {
            CompiledObject c;
            // The generated cells share one Object. place() recognises it by its address and gives
            // those cells the full height of the band.
            c.object = &m_autoObject;
            c.x = i * width;
            c.w = width;
            c.frame = true;
            const int field = m_in.detail->fieldIndex(cols[i]);
            const bool numeric = numericColumn(field);
            c.align = (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            Piece piece;
            if (band.kind == BandKind::DetailHeader || band.kind == BandKind::PageHeader
                || band.kind == BandKind::Title) {
                // A caption that is missing or empty falls back to the field name.
                piece.literal = i < m_in.captions.size() && !m_in.captions[i].isEmpty() ? m_in.captions[i] : cols[i];
                c.align = Qt::AlignCenter;
                c.bold = true;
            } else if (band.kind == BandKind::Detail) {
                piece.isExpr = true;
                piece.expr.op = Node::Detail;
                piece.expr.field = field;
            } else if (numeric) {
                // This branch takes the band kinds not handled above. The sum runs over the whole
                // detail set, not over the rows of one page.
                piece.isExpr = true;
                piece.expr.op = Node::Sum;
                piece.expr.field = field;
            } else if (i == 0) {
                // Only the first column gets the word for "total", and only when it is not
                // numeric; a numeric first column shows its own sum. Other text columns keep an
                // empty literal, so their framed cell is still drawn.
                piece.literal = QStringLiteral("合计");
            }
            c.pieces.push_back(std::move(piece));
            out->push_back(std::move(c));
        }
    }

    // Without a column list every field of the detail source is used. A listed name that the
    // source does not have is dropped and raises no error.
    QStringList columns() const
    {
        if (!m_in.detail)
            return {};
        QStringList cols;
        for (const QString &c : m_in.columns.isEmpty() ? m_in.detail->fieldNames() : m_in.columns)
            if (m_in.detail->fieldIndex(c) >= 0)
                cols << c;
        return cols;
    }

    // A column is numeric when its first value that is not NULL is a number. Asked for each
    // band of auto columns: the answer is kept, as a column of NULLs is gone through whole.
    bool numericColumn(int field)
    {
        if (field < 0 || !m_in.detail)
            return false;
        if (const auto it = m_numeric.find(field); it != m_numeric.end())
            return it->second;
        bool numeric = false;
        const int rows = m_in.detail->rowCount();
        for (int r = 0; r < rows; ++r)
            if (!m_in.detail->isNull(r, field)) {
                // The first value decides and the loop ends there: NULL, NULL, 3.5 makes the
                // column numeric whatever type follows. A column with NULLs alone stays
                // non-numeric.
                numeric = isNumber(m_in.detail->value(r, field));
                break;
            }
        m_numeric.emplace(field, numeric);
        return numeric;
    }

    // Evaluation has no way to fail: a value that cannot be had becomes an empty QVariant, which
    // format() prints as nothing and toNumber() counts as 0.
    QVariant eval(const Node &n, const Scope &s)
    {
        switch (n.op) {
        case Node::Num: case Node::Str: return n.value;
        case Node::Master:
            return m_in.master && m_in.master->rowCount() > 0 ? m_in.master->value(0, n.field) : QVariant();
        case Node::Detail:
            // On padding rows and on bands other than the detail the row is -1, and a detail field
            // comes out blank.
            return s.row >= 0 && m_in.detail ? m_in.detail->value(s.row, n.field) : QVariant();
        case Node::Var: return m_in.variables.value(n.name);
        case Node::Page: return s.page;
        case Node::TotalPages: return TotalPagesMark;
        case Node::Today: return m_in.today;
        case Node::Line: return s.line > 0 ? QVariant(s.line) : QVariant();
        case Node::Count: return m_in.detail ? m_in.detail->rowCount() : 0;
        case Node::Sum: return sum(n.field);
        case Node::Call: {
            QVariantList args;
            for (const Node &k : n.kids)
                args << eval(k, s);
            return m_in.function ? m_in.function(n.name, args) : QVariant();
        }
        case Node::Neg: return -toNumber(eval(n.kids[0], s));
        case Node::Add: case Node::Sub: case Node::Mul: case Node::Div: {
            const QVariant a = eval(n.kids[0], s), b = eval(n.kids[1], s);
            // The left operand decides whether + joins or adds: '共' + 3 gives 共3, but 3 + '共'
            // counts the text as 0 and gives 3. A NULL on the left also means adding.
            if (n.op == Node::Add && !isNumber(a) && !a.isNull() && a.typeId() == QMetaType::QString)
                return a.toString() + b.toString();
            const double x = toNumber(a), y = toNumber(b);
            if (n.op == Node::Add) return x + y;
            if (n.op == Node::Sub) return x - y;
            if (n.op == Node::Mul) return x * y;
            // Dividing by zero gives an empty value, so the cell prints blank instead of inf or
            // nan.
            return y == 0 ? QVariant() : QVariant(x / y);
        }
        }
        return {};
    }

    // Adds the field over all detail rows once and keeps the result, as the same sum may be asked
    // for again by another band or page. For example 0.1 and 0.2 become 1000 and 2000, together
    // 3000, which is 0.3. Digits past the fourth place are rounded off per row before adding.
    double sum(int field)
    {
        auto it = m_sums.find(field);
        if (it != m_sums.end())
            return it->second;
        // Four-place values summed as integers, so a column of money adds up exactly.
        long long total = 0;
        const int rows = m_in.detail ? m_in.detail->rowCount() : 0;
        for (int r = 0; r < rows; ++r)
            total += std::llround(toNumber(m_in.detail->value(r, field)) * 10000.0);
        const double d = double(total) / 10000.0;
        m_sums.emplace(field, d);
        return d;
    }

    // Turns a value into printed text by its type. The order of the tests matters: date-like text
    // has to be tried before the final toString(), which would return it as stored.
    static QString format(const QVariant &v, const QString &mask)
    {
        if (v.isNull() || !v.isValid())
            return {};
        // SQLite hands dates back as text: a date mask reads them as dates.
        if (v.typeId() == QMetaType::QString && !mask.isEmpty() && (mask.contains(QLatin1Char('y')) || mask.contains(QLatin1Char('d')))) {
            const QString t = v.toString().trimmed();
            // Three readings from strict to loose: ISO, then the first 19 characters as date and
            // time, which drops trailing fractions of a second, then the first 10 as a plain date.
            // If none fits, the text falls through and is printed unchanged.
            QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!dt.isValid())
                dt = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
            if (dt.isValid())
                return dt.toString(mask);
        }
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!mask.isEmpty())
                return v.typeId() == QMetaType::QDate ? v.toDate().toString(mask) : dt.toString(mask);
            if (!dt.isValid())
                return {};
            // A time of exactly midnight is taken to mean a date without a time, so the time part
            // is left out.
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                            : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        if (isNumber(v)) {
            const double d = v.toDouble();
            if (mask.isEmpty()) {
                // Whole numbers print without decimals, 12.0 as 12. The limit keeps the cast to
                // qint64 well within range.
                if (d == std::floor(d) && std::fabs(d) < 1e15)
                    return QString::number(qint64(d));
                // Other numbers get at most four places without trailing zeros: 3.14159 gives
                // 3.1416, and 2.5 goes from 2.5000 back to 2.5. Stripping zeros stops at the
                // point, so zeros of the integer part survive.
                QString s = QString::number(d, 'f', 4);
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
                return s;
            }
            const int dot = mask.indexOf(QLatin1Char('.'));
            // From a number mask only two things are read, the count of characters after the point
            // and whether it has a comma. For "#,##0.00" that is 8 - 5 - 1 = 2 places with
            // grouping, so 1234.5 prints as 1,234.50.
            const int decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
            if (mask.contains(QLatin1Char(','))) {
                // The English locale is fixed so that separators do not depend on the machine's
                // settings.
                QLocale l(QLocale::English);
                return l.toString(d, 'f', decimals);
            }
            return QString::number(d, 'f', decimals);
        }
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return v.toString();
    }

    // Evaluates the pieces and joins them. When the content is a single expression with a numeric
    // value, that value also goes to *number, so an export can store a number beside its formatted
    // text. Mixed text such as "共 [..]" leaves *number unset.
    QString text(const CompiledObject &c, const Scope &s, QVariant *number)
    {
        // Most cells are one field: its text as it comes, not copied into another.
        if (c.pieces.size() == 1 && c.pieces.front().isExpr) {
            const QVariant v = eval(c.pieces.front().expr, s);
            if (number && isNumber(v))
                *number = v;
            return format(v, c.pieces.front().mask);
        }
        QString out;
        for (const Piece &p : c.pieces) {
            if (!p.isExpr) {
                out += p.literal;
                continue;
            }
            const QVariant v = eval(p.expr, s);
            if (number && c.pieces.size() == 1 && isNumber(v))
                *number = v;
            out += format(v, p.mask);
        }
        return out;
    }

    // Places one band instance at (x0, y0): its things onto `items` when given, its line of the
    // table exports into `cells` when given (a band printed there). Without `items` a barcode's
    // bars are not worked out.
    bool place(const Band &band, const std::vector<CompiledObject> &objs, double x0, double y0, const Scope &s,
               PageItems *items, TableLine *cells, QString *error)
    {
        if (cells)
            cells->reserve(objs.size());
        for (const CompiledObject &c : objs) {
            const Object &o = *c.object;
            Item it;
            // Positions in the template are relative to the band, so the instance's origin is
            // added here. For x and width the compiled values count, because generated columns
            // share one Object.
            it.rect = QRectF(x0 + c.x, y0 + o.y, c.w, &o == &m_autoObject ? band.height : o.h);
            it.fontSize = o.fontSize;
            it.bold = c.bold;
            it.align = c.align;
            it.frame = c.frame;
            it.wrap = o.wrap;
            it.lineWidth = o.lineWidth;
            switch (o.kind) {
            case ObjectKind::Text: {
                it.kind = Item::Text;
                QVariant number;
                it.text = text(c, s, &number);
                // Replacing comes after formatting, so the mark is found wherever concatenation or
                // a function has put it in the text.
                if (c.countsPages)
                    it.text.replace(TotalPagesMark, m_totalPages);
                // Empty texts make no export cell. The number stored is the unrounded value, not
                // the one shown by the mask.
                if (cells && !it.text.isEmpty())
                    cells->push_back({it.rect.x(), it.text, number.isValid() ? std::optional<double>(number.toDouble()) : std::nullopt});
                break;
            }
            case ObjectKind::Line: it.kind = Item::Line; break;
            case ObjectKind::Rect: it.kind = Item::Rect; break;
            case ObjectKind::Barcode: {
                it.kind = Item::Bars;
                QString data = text(c, s, nullptr);
                if (c.countsPages)
                    data.replace(TotalPagesMark, m_totalPages);
                if (data.isEmpty() && s.row < 0)
                    continue;                         // padding rows carry no code
                // The cell is recorded before the bars are worked out, so an export gets the
                // code's data without any encoding.
                if (cells)
                    cells->push_back({it.rect.x(), data, {}});
                if (!items)
                    continue;
                // Height in mm of the text under the bars: points to mm, times 1.3 for the line.
                // At 8 pt that is 8 * 25.4 / 72 * 1.3, about 3.67 mm, taken off the bottom of the
                // bars' box.
                const double textH = o.showText ? o.fontSize * 25.4 / 72 * 1.3 : 0;
                QRectF barBox = it.rect.adjusted(0, 0, 0, -textH);
                QString why;
                auto code = std::make_shared<Item::Code>();
                // The only way place() can fail. It needs items, so a run for the table exports
                // alone does not get here.
                if (!barcodeBars(o.symbology, data, barBox, &code->bars, &why)) {
                    // The row's other texts name what the code belongs to (a label's goods).
                    QStringList beside;
                    for (const CompiledObject &other : objs)
                        if (other.object->kind == ObjectKind::Text) {
                            const QString t = text(other, s, nullptr).trimmed();
                            if (!t.isEmpty())
                                beside << t;
                        }
                    *error = QStringLiteral("第 %1 行的条码“%2”无法打印（%3）：%4")
                                 .arg(s.row + 1).arg(data, beside.join(QLatin1Char(' ')), why);
                    return false;
                }
                if (o.showText) {
                    it.text = data;
                    // Fills exactly the strip that was cut from the bars above, so text and bars
                    // together keep the object's rectangle.
                    code->textRect = QRectF(it.rect.left(), barBox.bottom(), it.rect.width(), textH);
                    it.align = Qt::AlignHCenter | Qt::AlignVCenter;
                }
                it.code = std::move(code);
                break;
            }
            }
            if (items)
                items->push_back(std::move(it));
        }
        // Export cells run from left to right by position, not in the order the objects have in
        // the template. The stable sort keeps template order for cells with the same x.
        if (cells && !cells->empty()) {
            const auto left = [](const Cell &a, const Cell &b) { return a.x < b.x; };
            if (!std::is_sorted(cells->begin(), cells->end(), left))
                std::stable_sort(cells->begin(), cells->end(), left);
        }
        return true;
    }

    // Compiles the bands and works out where each goes; false with the reason when the
    // template does not fit the inputs.
    bool prepare(QString *error)
    {
        // Compilation follows this list, so with several faulty bands the first one in it gives
        // the error.
        constexpr BandKind kinds[] = {BandKind::PageHeader, BandKind::Title, BandKind::Master,
                                      BandKind::DetailHeader, BandKind::Detail, BandKind::DetailFooter,
                                      BandKind::Summary, BandKind::PageFooter};
        for (BandKind k : kinds)
            if (const Band *b = m_t.band(k))
                if (!compile(*b, &m_compiled[int(k)], error))
                    return false;
        int padRows = 0;
        if (const Band *d = m_t.band(BandKind::Detail); d && !d->padTo.isEmpty()) {
            std::vector<Piece> pieces;
            // padTo may be written with or without brackets: 10 is compiled as [10].
            const QString expr = d->padTo.startsWith(QLatin1Char('[')) ? d->padTo : QLatin1Char('[') + d->padTo + QLatin1Char(']');
            if (!compileText(expr, &pieces, error))
                return false;
            CompiledObject c;
            c.pieces = std::move(pieces);
            // Evaluated with an empty Scope, so a detail field in padTo is blank here. Blank or
            // unreadable text means 0 padding rows, and a fraction is cut off.
            padRows = int(toNumber(QVariant(text(c, Scope{}, nullptr))));
        }
        if (!m_checkOnly)
            paginate(padRows);
        return true;
    }

    // The last entry of m_pageStart closes the final page and is not a page itself. The count
    // holds only after paginate() has run, which a check-only run skips.
    int pages() const { return int(m_pageStart.size()) - 1; }
    int exportedBands() const { return m_exported; }

    // Page `p`'s things onto `items` when given, its lines of the table exports onto `lines`
    // when given; false with the reason when a barcode cannot be encoded.
    bool make(int p, PageItems *items, std::vector<TableLine> *lines, QString *error)
    {
        const Page &pg = m_t.page;
        if (items)
            items->reserve(m_itemsPerPage);
        // Page p owns the placements from its own start up to the next page's start, so a page can
        // be made without making those before it.
        for (int k = m_pageStart[std::size_t(p)]; k < m_pageStart[std::size_t(p) + 1]; ++k) {
            const Placement &at = m_plan[std::size_t(k)];
            const bool exported = lines && at.exported;
            // An export skips repeated headers before any of their texts are evaluated.
            if (!items && !exported)
                continue;
            Scope s;
            s.page = p + 1;
            if (at.band == BandKind::Detail) {
                // Instances past the real rows are padding. With 3 rows padded to 5, instances 3
                // and 4 get row -1 and print blank fields, but their line numbers still run on as
                // 4 and 5.
                s.row = at.instance < m_rows ? at.instance : -1;
                s.line = at.instance + 1;
            }
            TableLine cells;
            if (!place(*m_t.band(at.band), m_compiled[int(at.band)], at.x, at.y, s, items, exported ? &cells : nullptr, error))
                return false;
            // A band that printed no text adds no line, so there may be fewer lines than
            // exportedBands() says.
            if (!cells.empty())
                lines->push_back(std::move(cells));
        }
        const Band *footer = m_t.band(BandKind::PageFooter);
        if (items && footer) {
            Scope s;
            s.page = p + 1;
            // The footer hangs from the bottom margin wherever the content ends. It gets no cells
            // and so stays out of the table exports.
            if (!place(*footer, m_compiled[int(BandKind::PageFooter)], pg.left, pg.height - pg.bottom - footer->height, s,
                       items, nullptr, error))
                return false;
        }
        if (items)
            m_itemsPerPage = std::max(m_itemsPerPage, items->size());
        return true;
    }

    bool m_checkOnly = false;

private:
    // Where each band instance goes, page by page: the same steps as the bands are printed,
    // on band heights and row counts only.
    void paginate(int padRows)
    {
        const Page &pg = m_t.page;
        const Band *header = m_t.band(BandKind::PageHeader);
        const Band *footer = m_t.band(BandKind::PageFooter);
        // The lowest edge content may reach. With a 297 mm page, a 10 mm margin and an 8 mm footer
        // it is 279 mm.
        const double bottom = pg.height - pg.bottom - (footer ? footer->height : 0);
        double y = 0;
        bool firstPage = true;
        // Records a placement at the current y without moving y. The caller adds the height, since
        // several detail cells may stand side by side at one y.
        const auto put = [&](BandKind k, double x, int instance, bool exported) {
            m_plan.push_back({x, y, instance, k, exported});
            m_exported += exported ? 1 : 0;
        };
        const auto newPage = [&] {
            m_pageStart.push_back(int(m_plan.size()));
            y = pg.top;
            if (header) {
                put(BandKind::PageHeader, pg.left, -1, firstPage);   // the page header is a line once
                y += header->height;
            }
            firstPage = false;
        };
        // The small tolerance absorbs rounding from adding up heights, so a band that fits exactly
        // is not pushed to the next page.
        const auto fits = [&](double h) { return y + h <= bottom + 1e-6; };
        const auto single = [&](BandKind k, bool newPageIfFull) {
            const Band *b = m_t.band(k);
            if (!b)
                return;
            // Breaks only if something already stands below the page header. Without that test a
            // band taller than the page would leave an empty page before it.
            if (newPageIfFull && !fits(b->height) && y > pg.top + (header ? header->height : 0) + 1e-6)
                newPage();
            put(k, pg.left, -1, true);
            y += b->height;
        };

        newPage();
        single(BandKind::Title, false);
        single(BandKind::Master, true);
        const Band *dh = m_t.band(BandKind::DetailHeader);
        single(BandKind::DetailHeader, true);
        if (const Band *d = m_t.band(BandKind::Detail)) {
            m_rows = m_in.detail ? m_in.detail->rowCount() : 0;
            // Padding only ever adds rows: 3 rows padded to 5 give 5, while 8 rows stay 8.
            const int total = std::max(m_rows, padRows);
            // At least one column, as the remainder below would otherwise divide by zero.
            const int across = std::max(1, pg.columns);
            const double colW = m_t.columnWidth();
            m_plan.reserve(m_plan.size() + std::size_t(total));
            for (int i = 0; i < total; ++i) {
                // Cells fill a row from left to right before going down. With 3 across, instance 4
                // lands in column 1 of the second row.
                const int col = i % across;
                if (col == 0) {
                    // y stays at the top of the current row of cells, and the row's height is
                    // added only when the next row begins.
                    if (i > 0)
                        y += d->height;
                    // Tested once per row of cells, so a row is not split between pages. A detail
                    // band taller than the page is still placed after the break, so the loop goes
                    // on.
                    if (!fits(d->height)) {
                        newPage();
                        if (dh && dh->everyPage) {
                            // The repeated header is printed but not exported; its export line
                            // came from the first one.
                            put(BandKind::DetailHeader, pg.left, -1, false);
                            y += dh->height;
                        }
                    }
                }
                put(BandKind::Detail, pg.left + col * (colW + pg.columnGap), i, true);
            }
            // The loop leaves y at the top of the last row; without this step the footer and
            // summary would print over it.
            if (total > 0)
                y += d->height;
        }
        single(BandKind::DetailFooter, true);
        single(BandKind::Summary, true);
        // Closes the last page. pages() depends on this entry, so the page count may be taken only
        // after it.
        m_pageStart.push_back(int(m_plan.size()));
        m_totalPages = QString::number(pages());
    }

    const Template &m_t;
    const Inputs &m_in;
    // Indexed by the integer value of BandKind, so the size must grow if a kind with a value above
    // 7 is added.
    std::vector<CompiledObject> m_compiled[8];
    std::map<int, double> m_sums;
    std::map<int, bool> m_numeric;
    // One band instance placed: where, which detail row (-1: another band), and whether it is a
    // line of the table exports. A page's footer is not listed: it closes every page.
    struct Placement {
        double x, y;
        int instance;
        BandKind band;
        bool exported;
    };
    std::vector<Placement> m_plan;
    std::vector<int> m_pageStart;   // each page's first placement, and one past the last page's
    int m_rows = 0;
    int m_exported = 0;
    std::size_t m_itemsPerPage = 0;
    QString m_totalPages;
    // Generated cells keep a pointer to this member, so a Runner must not be copied or moved once
    // it has compiled.
    Object m_autoObject;
};

} // namespace

// Where a document's pages come from.
class Document::Pages {
public:
    virtual ~Pages() = default;
    virtual int count() const = 0;
    // Does no range check of its own; Document::page() keeps bad indexes away from it.
    virtual std::shared_ptr<const PageItems> page(int index) = 0;
    // The visitor gets a line, its running index and a total. When it returns false the walk stops
    // and eachLine() returns false too.
    virtual bool eachLine(const std::function<bool(const TableLine &, int, int)> &visit) = 0;
    virtual int made() const = 0;
};

namespace {

// Every page and line made.
class WholePages : public Document::Pages {
public:
    // Each page is moved into its own shared pointer, so a caller can keep one page after the
    // document itself is gone.
    WholePages(std::vector<PageItems> pages, std::vector<TableLine> lines) : m_lines(std::move(lines))
    {
        m_pages.reserve(pages.size());
        for (PageItems &p : pages)
            m_pages.push_back(std::make_shared<const PageItems>(std::move(p)));
    }
    int count() const override { return int(m_pages.size()); }
    std::shared_ptr<const PageItems> page(int index) override { return m_pages[std::size_t(index)]; }
    bool eachLine(const std::function<bool(const TableLine &, int, int)> &visit) override
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (!visit(m_lines[i], int(i), int(m_lines.size())))
                return false;
        return true;
    }
    int made() const override { return count(); }

private:
    std::vector<std::shared_ptr<const PageItems>> m_pages;
    std::vector<TableLine> m_lines;
};

// Pages made when asked for; the last few made are kept.
class PagesAsNeeded : public Document::Pages {
public:
    // Dropping a page from the list does not end it for a caller that still holds its shared
    // pointer.
    static constexpr std::size_t Kept = 8;

    // Keeps copies of the template and inputs and builds the Runner on those copies, not on the
    // arguments, as the Runner stores references. The copied inputs still point to the same row
    // sources, which must outlive the document.
    PagesAsNeeded(const Template &t, const Inputs &in) : m_t(t), m_in(in), m_runner(m_t, m_in) {}
    Runner &runner() { return m_runner; }

    int count() const override { return m_runner.pages(); }
    std::shared_ptr<const PageItems> page(int index) override
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->first == index) {
                // Moves the page to the front without copying it, so the page dropped at the limit
                // is the one asked for longest ago.
                m_kept.splice(m_kept.begin(), m_kept, it);
                return m_kept.front().second;
            }
        auto items = std::make_shared<PageItems>();
        QString error;
        // A template with barcodes had every page made once before it was handed out, so
        // nothing fails here; a failure would leave the page as far as it came.
        m_runner.make(index, items.get(), nullptr, &error);
        // Sized on first use, because the page count is not known until prepare() has run on the
        // Runner.
        if (m_made.empty())
            m_made.resize(std::size_t(count()));
        // Counts different pages: one that was dropped and is made again does not raise the
        // number.
        if (!m_made[std::size_t(index)]) {
            m_made[std::size_t(index)] = true;
            ++m_madeCount;
        }
        m_kept.emplace_front(index, std::move(items));
        if (m_kept.size() > Kept)
            m_kept.pop_back();
        return m_kept.front().second;
    }
    bool eachLine(const std::function<bool(const TableLine &, int, int)> &visit) override
    {
        // An upper bound, as bands without text are planned but give no line. The running index
        // may therefore end below the total.
        const int total = m_runner.exportedBands();
        int done = 0;
        std::vector<TableLine> lines;
        QString error;
        for (int p = 0; p < count(); ++p) {
            lines.clear();
            // Without items no barcode is encoded, which is the only step that can fail, so the
            // result needs no test.
            m_runner.make(p, nullptr, &lines, &error);
            for (const TableLine &l : lines)
                if (!visit(l, done++, total))
                    return false;
        }
        return true;
    }
    int made() const override { return m_madeCount; }

private:
    // These two must stay declared before m_runner, which takes references to them when it is
    // constructed.
    const Template m_t;
    const Inputs m_in;
    Runner m_runner;
    std::list<std::pair<int, std::shared_ptr<const PageItems>>> m_kept;   // the last made first
    std::vector<bool> m_made;
    int m_madeCount = 0;
};

// Tells layoutAsNeeded() whether making a page can fail on its data.
bool hasBarcodes(const Template &t)
{
    for (const Band &b : t.bands)
        for (const Object &o : b.objects)
            if (o.kind == ObjectKind::Barcode)
                return true;
    return false;
}

} // namespace

Document::Document(double width, double height, std::vector<PageItems> pages, std::vector<TableLine> lines)
    : width(width), height(height), m_pages(std::make_shared<WholePages>(std::move(pages), std::move(lines)))
{
}

int Document::pageCount() const { return m_pages ? m_pages->count() : 0; }

// An index out of range gives an empty page, not a null pointer, so the result can be used without
// a test.
std::shared_ptr<const PageItems> Document::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return std::make_shared<const PageItems>();
    return m_pages->page(index);
}

// A default-made document has no pages object; it counts as fully visited and returns true.
bool Document::eachLine(const std::function<bool(const TableLine &, int, int)> &visit) const
{
    return !m_pages || m_pages->eachLine(visit);
}

// The visitor stops at the first line, so eachLine() returns false exactly when there is at least
// one. For pages made as needed this works through them only until a line turns up.
bool Document::hasLines() const
{
    return !eachLine([](const TableLine &, int, int) { return false; });
}

int Document::pagesMade() const { return m_pages ? m_pages->made() : 0; }

// Makes every page and line at once. The finished document holds no reference to the template, the
// inputs or the row sources.
std::optional<Document> layout(const Template &t, const Inputs &in, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    Runner r(t, in);
    if (!r.prepare(error))
        return std::nullopt;
    std::vector<PageItems> pages(std::size_t(r.pages()));
    std::vector<TableLine> lines;
    lines.reserve(std::size_t(r.exportedBands()));
    // A single pass fills both the page and the export lines, so the texts are evaluated once for
    // both.
    for (int p = 0; p < r.pages(); ++p)
        if (!r.make(p, &pages[std::size_t(p)], &lines, error))
            return std::nullopt;
    return Document(t.page.width, t.page.height, std::move(pages), std::move(lines));
}

// Plans all pages but makes them on request, so the row sources must stay alive and unchanged as
// long as the document is used. The Runner is prepared inside the shared object because it refers
// to its neighbours there.
std::optional<Document> layoutAsNeeded(const Template &t, const Inputs &in, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    auto pages = std::make_shared<PagesAsNeeded>(t, in);
    Runner &r = pages->runner();
    if (!r.prepare(error))
        return std::nullopt;
    // Data that a symbology cannot encode shows up only when the bars are made. Making each page
    // once and discarding it reports that here, while an error can still be returned. These trial
    // pages do not count in pagesMade().
    if (hasBarcodes(t))
        for (int p = 0; p < r.pages(); ++p) {
            PageItems items;
            if (!r.make(p, &items, nullptr, error))
                return std::nullopt;
        }
    Document d;
    d.width = t.page.width;
    d.height = t.page.height;
    d.m_pages = std::move(pages);
    return d;
}

// Compiles the bands and the padTo expression without planning pages. Barcode data is not encoded,
// so a code that cannot be printed passes here and fails in the layout.
bool check(const Template &t, const Inputs &in, QString *error)
{
    QString dummy;
    Runner r(t, in);
    r.m_checkOnly = true;
    return r.prepare(error ? error : &dummy);
}

QFont reportFont(double pointSize, bool bold)
{
    QFont f;
    // The second family supplies the Chinese characters that the first one lacks.
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

void Document::paint(QPainter &p, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    const std::shared_ptr<const PageItems> items = page(index);
    // Item positions are in mm; k turns them into device pixels. At 300 dpi it is about 11.81, so
    // a 10 mm box is some 118 pixels wide. The horizontal resolution is used for both directions.
    const double dpi = p.device() ? p.device()->logicalDpiX() : 96;
    const double k = dpi / 25.4;
    auto r = [k](const QRectF &m) { return QRectF(m.x() * k, m.y() * k, m.width() * k, m.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    QPen pen(Qt::black);
    // Thin lines are held at one pixel or more: 0.2 mm at 96 dpi would be about 0.76 and becomes
    // 1.
    const auto penWidth = [k](double mm) { return std::max(1.0, mm * k); };
    pen.setWidthF(penWidth(0.2));
    p.setPen(pen);
    // The lines and boxes of the page drawn together at the end, a path per pen width: all
    // black, so the order does not show.
    struct Strokes {
        double width;
        QList<QLineF> lines;
        QList<QRectF> rects;
    };
    std::vector<Strokes> strokes;
    const auto strokesOf = [&strokes](double width) -> Strokes & {
        // Comparing doubles exactly works here, as equal widths in mm go through the same
        // calculation. Widths raised to one pixel also end up sharing an entry.
        for (Strokes &s : strokes)
            if (s.width == width)
                return s;
        // The reference holds only until another width is added, so callers use it at once and do
        // not keep it.
        return strokes.emplace_back(Strokes{width, {}, {}});
    };
    TextRuns texts(p);
    for (const Item &it : *items) {
        switch (it.kind) {
        case Item::Text: {
            const QRectF box = r(it.rect);
            if (it.frame)
                strokesOf(penWidth(it.lineWidth)).rects.push_back(box);
            // Half a millimetre on the left and right keeps the text off the cell's frame.
            const double pad = 0.5 * k;
            int flags = int(it.align);
            if (it.wrap)
                flags |= Qt::TextWordWrap;
            texts.draw(box.adjusted(pad, 0, -pad, 0), flags, it.text, it.fontSize, it.bold);
            break;
        }
        case Item::Line:
            // The line runs from the top left to the bottom right corner of its rectangle, so a
            // height of 0 gives a horizontal line and a width of 0 a vertical one.
            strokesOf(penWidth(it.lineWidth))
                .lines.push_back(QLineF(QPointF(it.rect.left() * k, it.rect.top() * k), QPointF(it.rect.right() * k, it.rect.bottom() * k)));
            break;
        case Item::Rect:
            strokesOf(penWidth(it.lineWidth)).rects.push_back(r(it.rect));
            break;
        case Item::Bars:
            if (!it.code)
                break;
            // Bars are filled without an outline, because a pen would widen them and narrow the
            // gaps a scanner reads.
            for (const QRectF &b : it.code->bars)
                p.fillRect(r(b), Qt::black);
            if (!it.text.isEmpty())
                texts.draw(r(it.code->textRect), int(it.align), it.text, it.fontSize, false);
            break;
        }
    }
    for (const Strokes &s : strokes) {
        pen.setWidthF(s.width);
        p.setPen(pen);
        if (!s.lines.isEmpty())
            p.drawLines(s.lines);
        if (!s.rects.isEmpty())
            p.drawRects(s.rects);
    }
    p.restore();
}

} // namespace report
