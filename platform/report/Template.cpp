/*
 * Turns a report template into JSON and back, and loads or saves it as a file. Reading checks the
 * format mark and version first, then the page, then each band with its objects, and stops at the
 * first fault with a message for the user. The result is gathered in a separate template that
 * replaces the current one at the very end, so a failed read leaves the current one as it was.
 * Writing leaves out many values that equal what reading assumes for a missing key, so the
 * defaults in parse and the conditions in toJson must be changed together.
 */
#include "platform/report/Template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {

namespace {

// One table serves both directions, parse going from name to kind and bandKindName from kind to
// name. The names are part of the file format: changing one makes templates already saved
// unreadable.
struct KindName {
    BandKind kind;
    const char *name;
};
constexpr KindName bandNames[] = {
    {BandKind::PageHeader, "pageHeader"}, {BandKind::Title, "title"},
    {BandKind::Master, "master"},         {BandKind::DetailHeader, "detailHeader"},
    {BandKind::Detail, "detail"},         {BandKind::DetailFooter, "detailFooter"},
    {BandKind::Summary, "summary"},       {BandKind::PageFooter, "pageFooter"},
};

// The same for objects. A kind missing here would be written by toJson without a type, and parse
// would then refuse the file.
struct ObjName {
    ObjectKind kind;
    const char *name;
};
constexpr ObjName objectNames[] = {
    {ObjectKind::Text, "text"}, {ObjectKind::Line, "line"},
    {ObjectKind::Rect, "rect"}, {ObjectKind::Barcode, "barcode"},
};

// The words may come in either order, the last one for a direction wins and unknown words are
// ignored. "right top" gives right and top, "bottom" alone gives left and bottom, and an empty
// string gives left and vertically centred. "center" is the horizontal word, "middle" the vertical
// one.
Qt::Alignment parseAlign(const QString &s)
{
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    for (const QString &part : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("left")) h = Qt::AlignLeft;
        else if (part == QLatin1String("center")) h = Qt::AlignHCenter;
        else if (part == QLatin1String("right")) h = Qt::AlignRight;
        else if (part == QLatin1String("top")) v = Qt::AlignTop;
        else if (part == QLatin1String("middle")) v = Qt::AlignVCenter;
        else if (part == QLatin1String("bottom")) v = Qt::AlignBottom;
    }
    return h | v;
}

// The reverse of parseAlign, with both words written each time, so that the default becomes "left
// middle". Flags that name no direction come out as those same defaults.
QString alignName(Qt::Alignment a)
{
    QString h = a & Qt::AlignHCenter ? QStringLiteral("center")
              : a & Qt::AlignRight   ? QStringLiteral("right") : QStringLiteral("left");
    QString v = a & Qt::AlignTop ? QStringLiteral("top")
              : a & Qt::AlignBottom ? QStringLiteral("bottom") : QStringLiteral("middle");
    return h + QLatin1Char(' ') + v;
}

// Both bounds are excluded, and NaN fails as well, since it compares false with everything.
bool positive(double v) { return v > 0 && v < 10000; }

} // namespace

// Empty for a kind without a table entry.
QString bandKindName(BandKind kind)
{
    for (const auto &b : bandNames)
        if (b.kind == kind)
            return QString::fromLatin1(b.name);
    return {};
}

// The first band of that kind, or null when the template has none. The pointer leads into bands
// and must not outlive the template. During parse it also serves to detect a repeated kind.
const Band *Template::band(BandKind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// n columns have n - 1 gaps between them: 190 usable with three columns and a gap of 5 gives (190
// - 10) / 3 = 60. The lower limit of 1 avoids a division by zero in a template that was filled in
// without parse.
double Template::columnWidth() const
{
    const int n = std::max(1, page.columns);
    return (usableWidth() - page.columnGap * (n - 1)) / n;
}

bool Template::parse(const QByteArray &json, QString *error)
{
    // Every refusal below goes through this, so the message is optional for the caller and the
    // result is false in each case.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(QStringLiteral("JSON 格式错误（位置 %1）：%2").arg(pe.offset).arg(pe.errorString()));
    if (!doc.isObject())
        return fail(QStringLiteral("文件不是报表模版"));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String("varnel-report"))
        return fail(QStringLiteral("文件不是报表模版"));
    // A missing or non-numeric version becomes -1 and is refused with the others; there is no
    // conversion between versions.
    const int version = root.value(QLatin1String("version")).toInt(-1);
    if (version != Version)
        return fail(QStringLiteral("不支持的模版版本 %1").arg(version));

    Template t;
    t.name = root.value(QLatin1String("name")).toString();
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    t.page.width = page.value(QLatin1String("width")).toDouble(210);
    t.page.height = page.value(QLatin1String("height")).toDouble(297);
    const QJsonArray m = page.value(QLatin1String("margins")).toArray();
    // The order is left, top, right, bottom, the one toJson writes. With any other number of
    // entries the margins keep the values a new Template has.
    if (m.size() == 4) {
        t.page.left = m[0].toDouble();
        t.page.top = m[1].toDouble();
        t.page.right = m[2].toDouble();
        t.page.bottom = m[3].toDouble();
    }
    t.page.columns = page.value(QLatin1String("columns")).toInt(1);
    t.page.columnGap = page.value(QLatin1String("columnGap")).toDouble(0);
    t.page.landscape = page.value(QLatin1String("landscape")).toBool(false);
    // Checked after the margins and columns are read, because the room left depends on them: a
    // height of 297 with 150 at the top and 147 at the bottom leaves 0 and is refused.
    if (!positive(t.page.width) || !positive(t.page.height) || t.page.columns < 1 || t.page.columns > 50
        || t.usableWidth() <= 0 || t.page.height - t.page.top - t.page.bottom <= 0)
        return fail(QStringLiteral("页面尺寸无效"));

    for (const QJsonValue &bv : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject bo = bv.toObject();
        Band b;
        const QString kind = bo.value(QLatin1String("type")).toString();
        bool known = false;
        for (const auto &n : bandNames)
            if (kind == QLatin1String(n.name)) {
                b.kind = n.kind;
                known = true;
            }
        // The flag is needed because b has a kind even when no name matched. A band without a type
        // has an empty name and ends here too.
        if (!known)
            return fail(QStringLiteral("未知的区域类型：%1").arg(kind));
        // Must come before b is added to t, or each band would find itself. It gives a parsed
        // template at most one band of a kind, so band() is unambiguous for it.
        if (t.band(b.kind))
            return fail(QStringLiteral("区域重复：%1").arg(kind));
        // A height of 0 is allowed, and so is one equal to the page height.
        b.height = bo.value(QLatin1String("height")).toDouble(6);
        if (b.height < 0 || b.height > t.page.height)
            return fail(QStringLiteral("区域高度无效：%1").arg(kind));
        b.autoColumns = bo.value(QLatin1String("autoColumns")).toBool(false);
        b.padTo = bo.value(QLatin1String("padTo")).toString();
        b.everyPage = bo.value(QLatin1String("everyPage")).toBool(false);
        for (const QJsonValue &ov : bo.value(QLatin1String("objects")).toArray()) {
            const QJsonObject oo = ov.toObject();
            Object o;
            const QString ok = oo.value(QLatin1String("type")).toString();
            bool knownObj = false;
            for (const auto &n : objectNames)
                if (ok == QLatin1String(n.name)) {
                    o.kind = n.kind;
                    knownObj = true;
                }
            if (!knownObj)
                return fail(QStringLiteral("未知的对象类型：%1").arg(ok));
            o.x = oo.value(QLatin1String("x")).toDouble();
            o.y = oo.value(QLatin1String("y")).toDouble();
            o.w = oo.value(QLatin1String("w")).toDouble();
            o.h = oo.value(QLatin1String("h")).toDouble();
            o.text = oo.value(QLatin1String("text")).toString();
            o.fontSize = oo.value(QLatin1String("size")).toDouble(9);
            o.bold = oo.value(QLatin1String("bold")).toBool(false);
            o.align = parseAlign(oo.value(QLatin1String("align")).toString());
            o.frame = oo.value(QLatin1String("frame")).toBool(false);
            o.wrap = oo.value(QLatin1String("wrap")).toBool(false);
            o.lineWidth = oo.value(QLatin1String("lineWidth")).toDouble(0.2);
            o.symbology = oo.value(QLatin1String("symbology")).toString(QStringLiteral("code128"));
            o.showText = oo.value(QLatin1String("showText")).toBool(true);
            // Applied to every kind of object. Lines and rectangles are written without a size and
            // pass with the default of 9.
            if (o.fontSize <= 0 || o.fontSize > 200)
                return fail(QStringLiteral("字号无效：%1").arg(o.text));
            b.objects.push_back(o);
        }
        t.bands.push_back(std::move(b));
    }
    *this = std::move(t);
    return true;
}

// An unreadable file and faulty content both give false, with the message from the file or from
// parse. Either way the template keeps its contents.
bool Template::load(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return parse(f.readAll(), error);
}

QByteArray Template::toJson() const
{
    QJsonObject root;
    root.insert(QLatin1String("format"), QStringLiteral("varnel-report"));
    root.insert(QLatin1String("version"), Version);
    root.insert(QLatin1String("name"), name);
    QJsonObject pg;
    pg.insert(QLatin1String("width"), page.width);
    pg.insert(QLatin1String("height"), page.height);
    pg.insert(QLatin1String("margins"), QJsonArray{page.left, page.top, page.right, page.bottom});
    pg.insert(QLatin1String("columns"), page.columns);
    // Zero and false are what parse takes for a missing key, so leaving them out loses nothing.
    if (page.columnGap != 0)
        pg.insert(QLatin1String("columnGap"), page.columnGap);
    if (page.landscape)
        pg.insert(QLatin1String("landscape"), true);
    root.insert(QLatin1String("page"), pg);
    QJsonArray bandArray;
    for (const Band &b : bands) {
        QJsonObject bo;
        bo.insert(QLatin1String("type"), bandKindName(b.kind));
        bo.insert(QLatin1String("height"), b.height);
        if (b.autoColumns)
            bo.insert(QLatin1String("autoColumns"), true);
        if (!b.padTo.isEmpty())
            bo.insert(QLatin1String("padTo"), b.padTo);
        if (b.everyPage)
            bo.insert(QLatin1String("everyPage"), true);
        QJsonArray objs;
        for (const Object &o : b.objects) {
            QJsonObject oo;
            for (const auto &n : objectNames)
                if (n.kind == o.kind)
                    oo.insert(QLatin1String("type"), QString::fromLatin1(n.name));
            oo.insert(QLatin1String("x"), o.x);
            oo.insert(QLatin1String("y"), o.y);
            oo.insert(QLatin1String("w"), o.w);
            oo.insert(QLatin1String("h"), o.h);
            // Keys are written just for the kinds listed in each condition; for the rest, reading
            // falls back to its defaults.
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                oo.insert(QLatin1String("text"), o.text);
            if (o.kind == ObjectKind::Text) {
                oo.insert(QLatin1String("size"), o.fontSize);
                if (o.bold)
                    oo.insert(QLatin1String("bold"), true);
                oo.insert(QLatin1String("align"), alignName(o.align));
                if (o.frame)
                    oo.insert(QLatin1String("frame"), true);
                if (o.wrap)
                    oo.insert(QLatin1String("wrap"), true);
            }
            // A text without a frame has its line width left out, so it reads back as 0.2.
            if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Rect || o.frame)
                oo.insert(QLatin1String("lineWidth"), o.lineWidth);
            // showText is written even when true, unlike the flags above, whose default is false.
            if (o.kind == ObjectKind::Barcode) {
                oo.insert(QLatin1String("symbology"), o.symbology);
                oo.insert(QLatin1String("showText"), o.showText);
                oo.insert(QLatin1String("size"), o.fontSize);
            }
            objs.append(oo);
        }
        bo.insert(QLatin1String("objects"), objs);
        bandArray.append(bo);
    }
    root.insert(QLatin1String("bands"), bandArray);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// QSaveFile writes to a temporary file and puts it in place of the target on commit, so a failure
// at any of the three steps leaves an existing template file intact. The steps run in this order
// and stop at the first that fails.
bool Template::save(const QString &fileName, QString *error) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace report
