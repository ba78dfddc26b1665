#include "platform/report/TextRuns.h"
#include "platform/report/Engine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <vector>

namespace report {

namespace {

// A text set in a box of a size: its glyph runs, each with where it starts from the box's
// top left, and the box the text takes (to tell whether it overflows).
struct SetText {
    std::vector<QGlyphRun> runs;
    std::vector<QPointF> at;
    QRectF bounds;
};

struct SetTextKey {
    QString text;
    int font;               // the font at its resolution, by number
    double w, h;
    int flags;
    bool operator==(const SetTextKey &o) const = default;
};

size_t qHash(const SetTextKey &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.w, k.h, k.flags); }

// The texts set lately, in two generations: once the newer is full it becomes the older, and
// a text met again in the older moves back to the newer. Per thread, as fonts are.
class SetTexts {
public:
    static constexpr qsizetype Generation = 2000;

    const SetText *find(const SetTextKey &k)
    {
        if (auto it = m_newer.constFind(k); it != m_newer.cend())
            return &*it;
        auto old = m_older.find(k);
        if (old == m_older.end())
            return nullptr;
        SetText s = std::move(*old);
        m_older.erase(old);
        return &insert(k, std::move(s));
    }
    const SetText &insert(const SetTextKey &k, SetText s)
    {
        if (m_newer.size() >= Generation) {
            m_older = std::move(m_newer);
            m_newer = {};
        }
        return *m_newer.insert(k, std::move(s));
    }
    // Fonts by number, each the same font at the same resolution.
    int fontNumber(const QString &key)
    {
        auto it = m_fonts.constFind(key);
        if (it == m_fonts.cend())
            it = m_fonts.insert(key, int(m_fonts.size()));
        return *it;
    }

private:
    QHash<SetTextKey, SetText> m_newer, m_older;
    QHash<QString, int> m_fonts;
};

thread_local SetTexts setTexts;

// Where the painter's own text drawing starts a line: in 64ths of a pixel, cut towards zero.
double lineOrigin(double v) { return int(v * 64) / 64.0; }

// The text set as QPainter::drawText(QRectF, flags, text) sets it (a text read left to
// right, without the flags the reports do not use): line ends break lines, tabs and returns
// are spaces, wrapped lines stop once the box is full.
SetText setText(const QFont &font, Qt::LayoutDirection direction, const QSizeF &box, int flags, QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\t' || (c == u'\n' && (flags & Qt::TextSingleLine)))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF fm(font);
    const qreal lineWidth = wrap ? std::max<qreal>(0, box.width()) : 0x01000000;
    const qreal leading = fm.leading();
    qreal height = -leading, width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height);
        l.setPosition(QPointF(0, height));
        height += l.ascent() + l.descent();
        width = std::max(width, l.naturalTextWidth());
        if (height >= box.height())
            break;
    }
    layout.endLayout();

    SetText s;
    qreal x = 0, y = 0;
    if (flags & Qt::AlignBottom)
        y = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        y = (box.height() - height) / 2;
    if (flags & Qt::AlignRight)
        x = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        x = (box.width() - width) / 2;
    s.bounds = QRectF(x, y, width, height);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal lx = 0;
        if (flags & Qt::AlignRight)
            lx = box.width() - advance;
        else if (flags & Qt::AlignHCenter)
            lx = (box.width() - advance) / 2;
        for (QGlyphRun &run : line.glyphRuns()) {
            s.runs.push_back(std::move(run));
            s.at.emplace_back(lx, y);
        }
    }
    return s;
}

} // namespace

struct TextRuns::Font {
    double pointSize;
    bool bold;
    QFont font;
    int number;
};

struct TextRuns::Fonts {
    std::vector<Font> list;
};

TextRuns::TextRuns(QPainter &p) : m_p(p), m_fonts(new Fonts) {}

TextRuns::~TextRuns() { delete m_fonts; }

const TextRuns::Font &TextRuns::font(double pointSize, bool bold)
{
    for (const Font &f : m_fonts->list)
        if (f.pointSize == pointSize && f.bold == bold)
            return f;
    // The font as the painter would draw with it on its device.
    const QFont was = m_p.font();
    m_p.setFont(reportFont(pointSize, bold));
    const QFont f = m_p.font();
    m_p.setFont(was);
    const QPaintDevice *d = m_p.device();
    const QString key = f.key() + QStringLiteral("@%1x%2").arg(d ? d->logicalDpiX() : 0).arg(d ? d->logicalDpiY() : 0);
    m_fonts->list.push_back({pointSize, bold, f, setTexts.fontNumber(key)});
    return m_fonts->list.back();
}

void TextRuns::draw(const QRectF &box, int flags, const QString &text, double pointSize, bool bold)
{
    if (text.isEmpty())
        return;
    // What the cache does not set the painter draws itself.
    if ((flags & (Qt::AlignJustify | Qt::TextDontClip | Qt::TextExpandTabs | Qt::TextShowMnemonic | Qt::TextHideMnemonic
                  | Qt::TextJustificationForced))
        || m_p.layoutDirection() == Qt::RightToLeft || text.contains(QChar(0x9c)) || text.isRightToLeft()) {
        const QFont was = m_p.font();
        m_p.setFont(reportFont(pointSize, bold));
        m_p.drawText(box, flags, text);
        m_p.setFont(was);
        return;
    }
    const Font &f = font(pointSize, bold);
    const SetTextKey key{text, f.number, box.width(), box.height(), flags};
    const SetText *s = setTexts.find(key);
    if (!s)
        s = &setTexts.insert(key, setText(f.font, m_p.layoutDirection(), box.size(), flags, text));
    // Clipped to its box only where it overflows it.
    const bool clip = !box.contains(s->bounds.translated(box.topLeft()));
    if (clip) {
        m_p.save();
        m_p.setClipRect(box, Qt::IntersectClip);
    }
    for (std::size_t i = 0; i < s->runs.size(); ++i)
        m_p.drawGlyphRun(QPointF(lineOrigin(box.x() + s->at[i].x()), lineOrigin(box.y() + s->at[i].y())), s->runs[i]);
    if (clip)
        m_p.restore();
}

} // namespace report
