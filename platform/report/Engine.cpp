#include "platform/report/Engine.h"
#include "platform/report/Barcode.h"
#include "platform/db/DataSet.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <map>

namespace report {

// ---- sources ----

int DataSetSource::fieldIndex(const QString &name) const { return m_ds.FieldIndex(name); }
QStringList DataSetSource::fieldNames() const { return m_ds.FieldNames(); }
int DataSetSource::rowCount() const
{
    if (!m_ds.Active())
        return 0;
    if (m_current)
        return m_ds.RecNo() >= 0 ? 1 : 0;
    return m_ds.RecordCount();
}
QVariant DataSetSource::value(int row, int field) const
{
    return m_ds.Value(m_current ? m_ds.RecNo() : row, field);
}

namespace {

const QString TotalPagesMark = QStringLiteral("\u0001TP\u0001");

// ---- expressions ----

struct Node {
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

class Parser {
public:
    Parser(const QString &text, const Inputs &in) : m_s(text), m_in(in) {}

    bool parse(Node *out, QString *error)
    {
        *out = additive();
        skip();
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
    QString identifier()
    {
        skip();
        const int start = m_p;
        while (m_p < m_s.size() && (m_s[m_p].isLetterOrNumber() || m_s[m_p] == QLatin1Char('_')))
            ++m_p;
        return m_s.mid(start, m_p - start);
    }
    void error(const QString &e)
    {
        if (m_error.isEmpty())
            m_error = e;
    }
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
            const int end = m_s.indexOf(QLatin1Char('\''), m_p + 1);
            if (end < 0) {
                error(QStringLiteral("文字缺少结束的引号"));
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
        if (eat(QLatin1Char('.')))
            return field(id);
        const QString key = id.toLower();
        if (eat(QLatin1Char('('))) {
            std::vector<Node> args;
            skip();
            if (!eat(QLatin1Char(')'))) {
                // COUNT(从表) names the set, not a value.
                const int save = m_p;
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
                if (args.size() != 1 || args[0].op != Node::Detail)
                    error(QStringLiteral("SUM 只能合计从表的字段"));
                n.op = Node::Sum;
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
    QString literal;
    bool isExpr = false;
    Node expr;
    QString mask;
};

struct CompiledObject {
    const Object *object = nullptr;
    std::vector<Piece> pieces;
    double x = 0, w = 0;        // auto columns place their own cells
    Qt::Alignment align;
    bool frame = false;
    bool bold = false;
    bool countsPages = false;   // the text names the page count, known once every page is laid out
};

bool namesPageCount(const Node &n)
{
    return n.op == Node::TotalPages || std::any_of(n.kids.begin(), n.kids.end(), namesPageCount);
}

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
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                if (!compileText(o.text, &c.pieces, error))
                    return false;
            c.countsPages = std::any_of(c.pieces.begin(), c.pieces.end(),
                                        [](const Piece &p) { return p.isExpr && namesPageCount(p.expr); });
            out->push_back(std::move(c));
        }
        if (band.autoColumns)
            autoColumns(band, out);
        return true;
    }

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
            const int close = text.indexOf(QLatin1Char(']'), open);
            if (close < 0) {
                *error = QStringLiteral("“%1”缺少“]”").arg(text);
                return false;
            }
            QString body = text.mid(open + 1, close - open - 1);
            Piece piece;
            piece.isExpr = true;
            const int bar = body.indexOf(QLatin1Char('|'));
            if (bar >= 0) {
                piece.mask = body.mid(bar + 1).trimmed();
                body.truncate(bar);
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
        const QStringList cols = columns();
        if (cols.isEmpty())
            return;
        const double width = m_t.columnWidth() / cols.size();
        for (int i = 0; i < cols.size(); ++i) {
            CompiledObject c;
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
                piece.literal = i < m_in.captions.size() && !m_in.captions[i].isEmpty() ? m_in.captions[i] : cols[i];
                c.align = Qt::AlignCenter;
                c.bold = true;
            } else if (band.kind == BandKind::Detail) {
                piece.isExpr = true;
                piece.expr.op = Node::Detail;
                piece.expr.field = field;
            } else if (numeric) {
                piece.isExpr = true;
                piece.expr.op = Node::Sum;
                piece.expr.field = field;
            } else if (i == 0) {
                piece.literal = QStringLiteral("合计");
            }
            c.pieces.push_back(std::move(piece));
            out->push_back(std::move(c));
        }
    }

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

    bool numericColumn(int field) const
    {
        if (field < 0 || !m_in.detail)
            return false;
        const int rows = m_in.detail->rowCount();
        for (int r = 0; r < rows; ++r) {
            const QVariant v = m_in.detail->value(r, field);
            if (!v.isNull())
                return isNumber(v);
        }
        return false;
    }

    QVariant eval(const Node &n, const Scope &s)
    {
        switch (n.op) {
        case Node::Num: case Node::Str: return n.value;
        case Node::Master:
            return m_in.master && m_in.master->rowCount() > 0 ? m_in.master->value(0, n.field) : QVariant();
        case Node::Detail:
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
            if (n.op == Node::Add && !isNumber(a) && !a.isNull() && a.typeId() == QMetaType::QString)
                return a.toString() + b.toString();
            const double x = toNumber(a), y = toNumber(b);
            if (n.op == Node::Add) return x + y;
            if (n.op == Node::Sub) return x - y;
            if (n.op == Node::Mul) return x * y;
            return y == 0 ? QVariant() : QVariant(x / y);
        }
        }
        return {};
    }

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

    static QString format(const QVariant &v, const QString &mask)
    {
        if (v.isNull() || !v.isValid())
            return {};
        // SQLite hands dates back as text: a date mask reads them as dates.
        if (v.typeId() == QMetaType::QString && !mask.isEmpty() && (mask.contains(QLatin1Char('y')) || mask.contains(QLatin1Char('d')))) {
            const QString t = v.toString().trimmed();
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
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                            : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        if (isNumber(v)) {
            const double d = v.toDouble();
            if (mask.isEmpty()) {
                if (d == std::floor(d) && std::fabs(d) < 1e15)
                    return QString::number(qint64(d));
                QString s = QString::number(d, 'f', 4);
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
                return s;
            }
            const int dot = mask.indexOf(QLatin1Char('.'));
            const int decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
            if (mask.contains(QLatin1Char(','))) {
                QLocale l(QLocale::English);
                return l.toString(d, 'f', decimals);
            }
            return QString::number(d, 'f', decimals);
        }
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return v.toString();
    }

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

    // Places one band instance at (x0, y0) on the page (the last one when -1).
    bool place(const Band &band, const std::vector<CompiledObject> &objs, double x0, double y0,
               const Scope &s, bool exportLine, QString *error, int pageIndex = -1)
    {
        std::vector<Item> &page = pageIndex < 0 ? m_doc.pages.back() : m_doc.pages[pageIndex];
        std::vector<Cell> cells;
        if (exportLine)
            cells.reserve(objs.size());
        for (const CompiledObject &c : objs) {
            const Object &o = *c.object;
            Item it;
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
                if (c.countsPages)
                    m_counted.push_back({pageIndex < 0 ? int(m_doc.pages.size()) - 1 : pageIndex, int(page.size()),
                                         exportLine && !it.text.isEmpty() ? int(m_doc.lines.size()) : -1});
                if (exportLine && !it.text.isEmpty())
                    cells.push_back({it.rect.x(), it.text, number.isValid() ? std::optional<double>(number.toDouble()) : std::nullopt});
                break;
            }
            case ObjectKind::Line: it.kind = Item::Line; break;
            case ObjectKind::Rect: it.kind = Item::Rect; break;
            case ObjectKind::Barcode: {
                it.kind = Item::Bars;
                const QString data = text(c, s, nullptr);
                if (data.isEmpty() && s.row < 0)
                    continue;                         // padding rows carry no code
                const double textH = o.showText ? o.fontSize * 25.4 / 72 * 1.3 : 0;
                QRectF barBox = it.rect.adjusted(0, 0, 0, -textH);
                QString why;
                auto code = std::make_shared<Item::Code>();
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
                    code->textRect = QRectF(it.rect.left(), barBox.bottom(), it.rect.width(), textH);
                    it.align = Qt::AlignHCenter | Qt::AlignVCenter;
                }
                it.code = std::move(code);
                if (exportLine)
                    cells.push_back({it.rect.x(), data, {}});
                break;
            }
            }
            page.push_back(std::move(it));
        }
        if (exportLine && !cells.empty()) {
            const auto left = [](const Cell &a, const Cell &b) { return a.x < b.x; };
            if (!std::is_sorted(cells.begin(), cells.end(), left))
                std::stable_sort(cells.begin(), cells.end(), left);
            m_doc.lines.push_back(std::move(cells));
        }
        return true;
    }

    std::optional<Document> run(QString *error)
    {
        constexpr BandKind kinds[] = {BandKind::PageHeader, BandKind::Title, BandKind::Master,
                                      BandKind::DetailHeader, BandKind::Detail, BandKind::DetailFooter,
                                      BandKind::Summary, BandKind::PageFooter};
        for (BandKind k : kinds)
            if (const Band *b = m_t.band(k))
                if (!compile(*b, &m_compiled[int(k)], error))
                    return std::nullopt;
        int padRows = 0;
        if (const Band *d = m_t.band(BandKind::Detail); d && !d->padTo.isEmpty()) {
            std::vector<Piece> pieces;
            const QString expr = d->padTo.startsWith(QLatin1Char('[')) ? d->padTo : QLatin1Char('[') + d->padTo + QLatin1Char(']');
            if (!compileText(expr, &pieces, error))
                return std::nullopt;
            CompiledObject c;
            c.pieces = std::move(pieces);
            padRows = int(toNumber(QVariant(text(c, Scope{}, nullptr))));
        }
        if (!m_checkOnly)
            return lay(padRows, error);
        return Document{};
    }

    std::optional<Document> lay(int padRows, QString *error)
    {
        m_doc.width = m_t.page.width;
        m_doc.height = m_t.page.height;
        const Page &pg = m_t.page;
        const Band *header = m_t.band(BandKind::PageHeader);
        const Band *footer = m_t.band(BandKind::PageFooter);
        const double bottom = pg.height - pg.bottom - (footer ? footer->height : 0);
        double y = 0;
        Scope scope;
        bool firstPage = true;

        auto newPage = [&]() -> bool {
            // Pages are much alike: room for as many things as the last one held, and for its
            // footer, placed on every page at the end.
            const std::size_t last = m_doc.pages.empty() ? 0 : m_doc.pages.back().size();
            m_doc.pages.emplace_back();
            m_doc.pages.back().reserve(last + m_compiled[int(BandKind::PageFooter)].size());
            scope.page = int(m_doc.pages.size());
            y = pg.top;
            if (header) {
                if (!place(*header, m_compiled[int(BandKind::PageHeader)], pg.left, y, scope, firstPage, error))
                    return false;
                y += header->height;
            }
            firstPage = false;
            return true;
        };
        auto fits = [&](double h) { return y + h <= bottom + 1e-6; };
        auto single = [&](BandKind k, bool newPageIfFull) -> bool {
            const Band *b = m_t.band(k);
            if (!b)
                return true;
            if (newPageIfFull && !fits(b->height) && y > pg.top + (header ? header->height : 0) + 1e-6)
                if (!newPage())
                    return false;
            Scope s = scope;
            s.row = -1;
            if (!place(*b, m_compiled[int(k)], pg.left, y, s, true, error))
                return false;
            y += b->height;
            return true;
        };

        if (!newPage())
            return std::nullopt;
        if (!single(BandKind::Title, false) || !single(BandKind::Master, true))
            return std::nullopt;
        const Band *dh = m_t.band(BandKind::DetailHeader);
        if (!single(BandKind::DetailHeader, true))
            return std::nullopt;
        if (const Band *d = m_t.band(BandKind::Detail)) {
            const int rows = m_in.detail ? m_in.detail->rowCount() : 0;
            const int total = std::max(rows, padRows);
            const int across = std::max(1, pg.columns);
            const double colW = m_t.columnWidth();
            for (int i = 0; i < total; ++i) {
                const int col = i % across;
                if (col == 0) {
                    if (i > 0)
                        y += d->height;
                    if (!fits(d->height)) {
                        if (!newPage())
                            return std::nullopt;
                        if (dh && dh->everyPage) {
                            Scope s = scope;
                            if (!place(*dh, m_compiled[int(BandKind::DetailHeader)], pg.left, y, s, false, error))
                                return std::nullopt;
                            y += dh->height;
                        }
                    }
                }
                Scope s = scope;
                s.row = i < rows ? i : -1;
                s.line = i + 1;
                if (!place(*d, m_compiled[int(BandKind::Detail)], pg.left + col * (colW + pg.columnGap), y, s,
                           true, error))
                    return std::nullopt;
            }
            if (total > 0)
                y += d->height;
        }
        if (!single(BandKind::DetailFooter, true) || !single(BandKind::Summary, true))
            return std::nullopt;

        const int pages = int(m_doc.pages.size());
        if (footer)
            for (int p = 0; p < pages; ++p) {
                Scope s;
                s.page = p + 1;
                if (!place(*footer, m_compiled[int(BandKind::PageFooter)], pg.left, pg.height - pg.bottom - footer->height,
                           s, false, error, p))
                    return std::nullopt;
            }
        // Only the texts that name the page count are gone through again.
        const QString tp = QString::number(pages);
        for (const Counted &at : m_counted) {
            m_doc.pages[std::size_t(at.page)][std::size_t(at.item)].text.replace(TotalPagesMark, tp);
            if (at.line >= 0)
                for (Cell &c : m_doc.lines[std::size_t(at.line)])
                    c.text.replace(TotalPagesMark, tp);
        }
        return std::move(m_doc);
    }

    bool m_checkOnly = false;

private:
    const Template &m_t;
    const Inputs &m_in;
    std::vector<CompiledObject> m_compiled[8];
    std::map<int, double> m_sums;
    Document m_doc;
    // Where a text naming the page count went: its page and place there, and its table line
    // (-1: none).
    struct Counted {
        int page, item, line;
    };
    std::vector<Counted> m_counted;
    Object m_autoObject;
};

} // namespace

std::optional<Document> layout(const Template &t, const Inputs &in, QString *error)
{
    QString dummy;
    Runner r(t, in);
    return r.run(error ? error : &dummy);
}

bool check(const Template &t, const Inputs &in, QString *error)
{
    QString dummy;
    Runner r(t, in);
    r.m_checkOnly = true;
    return r.run(error ? error : &dummy).has_value();
}

QFont reportFont(double pointSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

void Document::paint(QPainter &p, int page) const
{
    if (page < 0 || page >= int(pages.size()))
        return;
    const double dpi = p.device() ? p.device()->logicalDpiX() : 96;
    const double k = dpi / 25.4;
    auto r = [k](const QRectF &m) { return QRectF(m.x() * k, m.y() * k, m.width() * k, m.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Item &it : pages[page]) {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(1.0, it.lineWidth * k));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (it.kind) {
        case Item::Text: {
            const QRectF box = r(it.rect);
            if (it.frame)
                p.drawRect(box);
            QFont f = reportFont(it.fontSize, it.bold);
            p.setFont(f);
            const double pad = 0.5 * k;
            int flags = int(it.align);
            if (it.wrap)
                flags |= Qt::TextWordWrap;
            p.drawText(box.adjusted(pad, 0, -pad, 0), flags, it.text);
            break;
        }
        case Item::Line:
            p.drawLine(QPointF(it.rect.left() * k, it.rect.top() * k), QPointF(it.rect.right() * k, it.rect.bottom() * k));
            break;
        case Item::Rect:
            p.drawRect(r(it.rect));
            break;
        case Item::Bars:
            if (!it.code)
                break;
            for (const QRectF &b : it.code->bars)
                p.fillRect(r(b), Qt::black);
            if (!it.text.isEmpty()) {
                p.setFont(reportFont(it.fontSize, false));
                p.drawText(r(it.code->textRect), int(it.align), it.text);
            }
            break;
        }
    }
    p.restore();
}

} // namespace report
