/*
 * Tests the report engine from template and data to finished output: layout turns the two into a
 * document, writers turn that into PDF, CSV, HTML, XLSX or JPEG, and the result is read back to be
 * searched or compared. The ReportEngine fixture holds a small bill with two detail lines, which
 * the tests copy or change for their own case. A layout made at once and one made page by page are
 * compared as strings through drawn and tableLines. Drawing is compared pixel by pixel through
 * visiblyDifferent, with pictures kept beside the source or with the painter's own drawText.
 */
#include "platform/db/DataSet.h"
#include "platform/report/Output.h"
#include "platform/report/PdfText.h"
#include "platform/report/TextRuns.h"
#include "tests/common/PdfTools.h"
#include "tests/common/Printers.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <cstdlib>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace report;

namespace {

// Gives the unpacked bytes of one entry of a zip archive. An archive that will not open, an absent
// entry and an empty entry all come back as empty bytes, so a caller that compares results must
// know that one side holds something.
QByteArray zipEntry(const QString &zipPath, const QString &entry)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    // Reads whichever entry is current in zip, so setCurrentFile has to come first. Declared after
    // zip, it is also destroyed before the archive it reads from.
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Builds an object with its box and text set and the rest left at the defaults of Object. Callers
// change kind, font, alignment or wrapping on the returned copy before they push it into a band.
Object text(double x, double y, double w, double h, const QString &t)
{
    Object o;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = t;
    return o;
}

// What a page draws and what a table line holds, to compare documents by.
QStringList drawn(const PageItems &items)
{
    // Seventeen significant digits tell any two doubles apart, so two pages match only if their
    // boxes are equal to the last bit, not merely close. The text is filled in last: a percent
    // sign and digit inside it can then not be taken for a placeholder of a later arg.
    QStringList out;
    for (const Item &it : items)
        out << QStringLiteral("%1 %2,%3 %4x%5 %6%7%8 %9 %10")
                   .arg(int(it.kind))
                   .arg(it.rect.x(), 0, 'g', 17)
                   .arg(it.rect.y(), 0, 'g', 17)
                   .arg(it.rect.width(), 0, 'g', 17)
                   .arg(it.rect.height(), 0, 'g', 17)
                   .arg(it.bold)
                   .arg(it.frame)
                   .arg(int(it.align))
                   .arg(it.fontSize)
                   .arg(it.text);
    return out;
}

QStringList tableLines(const Document &doc)
{
    // A cell without a number is written with "-", so a figure held as a number and the same
    // figure held as mere text give different lines.
    QStringList out;
    doc.eachLine([&](const TableLine &line, int, int) {
        QStringList cells;
        // Text and number go in through one arg call with two strings, which replaces both at
        // once; a "%3" inside a cell's text would otherwise be filled with the number.
        for (const Cell &c : line)
            cells << QStringLiteral("%1|%2|%3").arg(c.x, 0, 'g', 17).arg(c.text, c.number ? QString::number(*c.number, 'g', 17) : QStringLiteral("-"));
        out << cells.join(QLatin1Char('\t'));
        return true;
    });
    return out;
}

// Googletest makes a new fixture object for each test, so a test may append rows, recreate the
// detail set or change the inputs without touching its neighbours.
class ReportEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The column names are spelt here in another case than in the template below, which asks
        // for billcode. The bill prints only if names are matched without regard to case.
        master.CreateDataSet({QStringLiteral("BillCode"), QStringLiteral("TheUnit"), QStringLiteral("BillMoney")});
        // The angle brackets in the supplier's name are there for the HTML and XLSX exports, which
        // have to escape them, and for the PDF, which has to show them as they are.
        master.AppendRecord({QStringLiteral("JH.20261216-00001"), QStringLiteral("<华东>供应商"), 12.5});
        master.First();
        lines.CreateDataSet({QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("金额")});
        // The comma in this name and the quotation marks in the next make the CSV export quote its
        // fields. The amounts 10 and 2.5 add up to 12.5, the BillMoney of the master record.
        lines.AppendRecord({QStringLiteral("螺丝,M4"), 2.0, 10.0});
        lines.AppendRecord({QStringLiteral("垫片 \"大\""), 1.0, 2.5});
        in.master = &masterSrc;
        in.detail = &linesSrc;
        // The detail band pads up to this figure through its padTo, which names it as SumRow. With
        // two records, three blank rows follow to make five.
        in.variables.insert(QStringLiteral("sumrow"), 5);
        in.masks.insert(QStringLiteral("moneyset"), QStringLiteral("0.00"));
        in.functionNames << QStringLiteral("smalltobig");
        // Stands in for the program's own functions: 12.5 gives "大写12.5", and another name gives
        // an invalid QVariant. It compares with the lower-case name while the template writes
        // SmallToBig, so the engine has to pass the name as it is listed in functionNames.
        in.function = [](const QString &name, const QVariantList &args) -> QVariant {
            return name == QLatin1String("smalltobig") ? QVariant(QStringLiteral("大写%1").arg(args.value(0).toDouble()))
                                                       : QVariant();
        };
        // A fixed day keeps the footer's date the same whenever the tests run: [Date|yyyy-MM-dd]
        // prints 2026-12-16.
        in.today = QDate(2026, 12, 16);

        // Lengths in a template are millimetres, as the picture size worked out in
        // TextsAreDrawnWhereTheyAlwaysWere shows. The low page makes long details break onto new
        // pages sooner.
        bill.page.height = 148;
        Band title;
        title.kind = BandKind::Title;
        title.height = 10;
        title.objects.push_back(text(0, 0, 190, 8, QStringLiteral("单号：[主表.billcode] 供应商：[主表.TheUnit]")));
        Band detail;
        detail.kind = BandKind::Detail;
        detail.height = 6;
        detail.padTo = QStringLiteral("SumRow");
        detail.objects.push_back(text(0, 0, 10, 6, QStringLiteral("[Line]")));
        detail.objects.push_back(text(10, 0, 60, 6, QStringLiteral("[从表.商品名称]")));
        detail.objects.push_back(text(70, 0, 30, 6, QStringLiteral("[从表.金额|MoneySet]")));
        Band summary;
        summary.kind = BandKind::Summary;
        summary.height = 6;
        summary.objects.push_back(text(0, 0, 190, 6,
                                       QStringLiteral("合计 [SUM(从表.金额)|0.00] 共[COUNT(从表)]行 [SmallToBig(主表.BillMoney)]")));
        Band footer;
        footer.kind = BandKind::PageFooter;
        footer.height = 6;
        footer.objects.push_back(text(0, 0, 190, 6, QStringLiteral("第 [Page] 页 共 [TotalPages] 页 [Date|yyyy-MM-dd]")));
        bill.bands = {title, detail, summary, footer};
    }

    QString file(const QString &name) const { return dir.filePath(name); }

    // The sources are built on the data sets and the inputs point to the sources, so this order of
    // members matters: what is referred to is built earlier and destroyed later than what refers
    // to it.
    db::DataSet master, lines;
    DataSetSource masterSrc{master, true};
    DataSetSource linesSrc{lines};
    Inputs in;
    Template bill;
    QTemporaryDir dir;
};

// Lays the bill out, writes it as PDF and searches the text extracted from the file, so it covers
// expressions, masks and padding as well as whether the text can be read back as characters.
TEST_F(ReportEngine, BillPrintsMasterLinesPaddingSumsAndPageNumbersAsText)
{
    QString error;
    auto doc = layout(bill, in, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    ASSERT_TRUE(writePdf(*doc, file(QStringLiteral("bill.pdf")), &error)) << error.toStdString();
    const QString text = PdfTools::text(file(QStringLiteral("bill.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("单号：JH.20261216-00001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<华东>供应商")));
    EXPECT_LT(text.indexOf(QStringLiteral("螺丝,M4")), text.indexOf(QStringLiteral("垫片")));
    // SUM gives 10 + 2.5 = 12.5, which the mask 0.00 prints as 12.50. COUNT gives 2 although five
    // rows are printed, since padding rows are not records. The function receives the unmasked
    // 12.5 and so ends without the second decimal.
    EXPECT_TRUE(text.contains(QStringLiteral("合计 12.50 共2行 大写12.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第 1 页 共 1 页 2026-12-16")));
    // Padded to five rows, numbered on.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s*5\\s*\\n")).match(text).hasMatch()) << text.toStdString();
    // A padding row holds nothing but its line number, which therefore stands on a line of its own
    // in the extracted text. A 5 found so and no 6 means that padding stopped at the right row.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\n\\s*6\\s*\\n")).match(text).hasMatch());
}

// Long enough for the text maps' mending to rewrite a file of some thousand objects.
TEST_F(ReportEngine, LongDetailFlowsOverPagesWithTheTotalOnEach)
{
    // With the two rows of SetUp this makes 3002. A page 148 high takes at most 24 rows of height
    // 6, so at least 126 pages are needed, well over the 100 asked for below.
    for (int i = 0; i < 3000; ++i)
        lines.AppendRecord({QStringLiteral("金件%1").arg(i), 1.0, 1.0});
    QString error;
    auto doc = layout(bill, in, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    ASSERT_GT(doc->pageCount(), 100);
    const QString pdf = file(QStringLiteral("long.pdf"));
    ASSERT_TRUE(writePdf(*doc, pdf, &error));
    EXPECT_TRUE(PdfTools::sound(pdf));
    const QString text = PdfTools::text(pdf);
    EXPECT_EQ(PdfTools::pageCount(pdf), doc->pageCount());
    EXPECT_TRUE(text.contains(QStringLiteral("第 2 页 共 %1 页").arg(doc->pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页 共 %1 页").arg(doc->pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("金件2999")));
    // The range covers the Unicode blocks of CJK and Kangxi radicals. The ideograph 金 (U+91D1) has
    // a radical that looks the same (U+2FA6), and a font may use one glyph for both. Were the
    // PDF's text map to name the radical, a search for 金件 would find nothing.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")).match(text).hasMatch());
}

// Laid out as needed, a document knows its pages at once but makes none until it is asked
// for one, and what it makes is what the whole layout gives, page by page and line by line:
// the page count on every page and on a table line, the page header, labels across, auto
// columns with their header on each page.
TEST_F(ReportEngine, PagesMadeAsNeededAreThoseOfTheWholeLayout)
{
    // The 502 rows make even the three-column case long: at most 24 rows in a column and 72 on a
    // page give at least 7 pages, more than the 5 required below. Amounts in steps of 0.25 are
    // exact in a double.
    for (int i = 0; i < 500; ++i)
        lines.AppendRecord({QStringLiteral("金件%1").arg(i), 1.0, 0.25 * i});
    // Puts the page count into the title band, which also becomes a table line. That count has to
    // be known before the title's text can be finished, even when no page has been made.
    Template counted = bill;
    counted.bands[0].objects.push_back(text(150, 0, 40, 8, QStringLiteral("共[TotalPages]页")));
    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 6;
    header.objects.push_back(text(0, 0, 190, 6, QStringLiteral("[主表.BillCode] 第[Page]页")));
    counted.bands.push_back(header);
    Template labels = bill;
    labels.page.columns = 3;
    labels.page.columnGap = 2;
    const Template table = defaultTemplate(QStringLiteral("明细"), {QStringLiteral("[主表.TheUnit]")});
    // The cases refer to the templates rather than copy them, so the four templates have to
    // outlive this array.
    const struct {
        const char *name;
        const Template &t;
    } cases[] = {{"bill", bill}, {"counted", counted}, {"labels", labels}, {"table", table}};
    for (const auto &c : cases) {
        QString error;
        // Both documents come from the same template and inputs; the one laid out at once is the
        // measure for the other.
        const auto whole = layout(c.t, in, &error);
        const auto asNeeded = layoutAsNeeded(c.t, in, &error);
        ASSERT_TRUE(whole && asNeeded) << c.name << ": " << error.toStdString();
        const int n = whole->pageCount();
        ASSERT_GT(n, 5) << c.name;
        EXPECT_EQ(whole->pagesMade(), n);
        EXPECT_EQ(asNeeded->pageCount(), n) << c.name;
        EXPECT_EQ(asNeeded->pagesMade(), 0) << c.name;
        // The last page is asked for first, so that it has to be made without help from any page
        // before it: its row numbers, running text and page number must come out right all the
        // same.
        EXPECT_EQ(drawn(*asNeeded->page(n - 1)), drawn(*whole->page(n - 1))) << c.name;
        EXPECT_EQ(asNeeded->pagesMade(), 1) << c.name << ": the last page made alone";
        for (int p = 0; p < n; ++p)
            EXPECT_EQ(drawn(*asNeeded->page(p)), drawn(*whole->page(p))) << c.name << ", page " << p + 1;
        // Page 0 was already given in the loop, and asking for it again must yield the same items.
        EXPECT_EQ(drawn(*asNeeded->page(0)), drawn(*whole->page(0))) << c.name << ": made again";
        // The last page and page 0 have by now been asked for twice, yet the figure is n and not n
        // + 2: it counts the pages made, not the requests.
        EXPECT_EQ(asNeeded->pagesMade(), n) << c.name;
        EXPECT_EQ(tableLines(*asNeeded), tableLines(*whole)) << c.name;
    }
    // The comparison in the loop would also hold if both layouts left the page count out of their
    // lines, so here the count itself is looked for in the text.
    const QStringList countedLines = tableLines(*layoutAsNeeded(counted, in, nullptr));
    ASSERT_GE(countedLines.size(), 2);
    EXPECT_TRUE(countedLines[1].contains(QStringLiteral("共%1页").arg(layout(counted, in, nullptr)->pageCount())))
        << countedLines[1].toStdString();
}

// A radical in a text map, its length in an object of its own, an object's head first met
// inside another's stream, heads that are not whole numbers or stand mid-line, absent
// objects and one after the table: the mended file is byte for byte as it has always been.
TEST_F(ReportEngine, TextMapsMendedToTheSameBytes)
{
    // Reads a file kept beside this test, found through the source directory that the build
    // defines as a macro. A missing file gives empty bytes, which the two checks below turn into a
    // failure before anything is compared.
    const auto read = [](const char *name) {
        QFile f(QStringLiteral(VARNEL_SOURCE_DIR "/tests/platform/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray in = read("pdf-text-maps.pdf"), mended = read("pdf-text-maps-mended.pdf");
    ASSERT_FALSE(in.isEmpty());
    ASSERT_FALSE(mended.isEmpty());
    EXPECT_EQ(ideographTextMaps(in), mended);
    // Mending a file that is already mended must change nothing, so the step can be run twice
    // without harm to the result.
    EXPECT_EQ(ideographTextMaps(mended), mended);
}

TEST_F(ReportEngine, DamagedTemplatesAndAbsentNamesAreReported)
{
    // One file for each reason to refuse: no JSON at all, a version that is not known, another
    // format, and an unknown kind of band. The message has to carry the reason, for the last one
    // the very word that was not understood.
    const struct {
        const char *json;
        const char *reason;
    } files[] = {
        {"{not json", "JSON"},
        {R"({"format":"varnel-report","version":7,"bands":[]})", "版本"},
        {R"({"format":"other","version":1})", "不是报表模版"},
        {R"({"format":"varnel-report","version":1,"bands":[{"type":"middle"}]})", "middle"},
    };
    for (const auto &f : files) {
        Template t;
        QString error;
        EXPECT_FALSE(t.parse(QByteArray(f.json), &error)) << f.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(f.reason))) << error.toStdString();
    }
    // Each text fails for one reason: an absent field of the detail or of the master, an unknown
    // variable, an unknown function, a SUM over the master, an operator without its right-hand
    // side, and a bracket that is never closed.
    const char *texts[] = {"[从表.没有]", "[主表.Nope]", "[NoVariable]", "[Nofunction(1)]", "[SUM(主表.BillMoney)]",
                           "[1 +]", "[从表.金额"};
    for (const char *t : texts) {
        // A fresh copy for each text, so that a failure comes from this one change and not from an
        // earlier text.
        Template tpl = bill;
        tpl.bands[0].objects[0].text = QString::fromUtf8(t);
        QString error;
        EXPECT_FALSE(check(tpl, in, &error)) << t;
        EXPECT_FALSE(error.isEmpty());
    }
    // The control: the unchanged bill passes with the same inputs, so the refusals above are due
    // to the texts put in. A null error pointer is allowed here.
    EXPECT_TRUE(check(bill, in, nullptr));
}

TEST_F(ReportEngine, TemplateSurvivesItsFileFormat)
{
    QString error;
    ASSERT_TRUE(bill.save(file(QStringLiteral("t.vrep")), &error));
    Template back;
    ASSERT_TRUE(back.load(file(QStringLiteral("t.vrep")), &error)) << error.toStdString();
    // The comparison is by JSON, which covers the whole of what the template writes about itself,
    // bands and objects included, without a field-by-field check.
    EXPECT_EQ(back.toJson(), bill.toJson());
}

TEST_F(ReportEngine, TableExportsKeepTextsAndNumbers)
{
    Template t = defaultTemplate(QStringLiteral("明细"), {QStringLiteral("[主表.TheUnit]")});
    // Captions and columns belong together by position: the first caption heads the first column.
    // The caption 名称 differs from its field 商品名称, so the export shows which of the two lands in
    // the heading.
    in.captions = {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("金额")};
    in.columns = {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("金额")};
    QString error;
    auto doc = layout(t, in, &error);
    ASSERT_TRUE(doc) << error.toStdString();

    ASSERT_TRUE(writeCsv(*doc, file(QStringLiteral("a.csv")), &error));
    QFile csv(file(QStringLiteral("a.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString c = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(c.contains(QStringLiteral("名称,数量,金额\r\n"))) << c.toStdString();
    // A field that contains the separator is put in quotation marks. Numbers are written plainly,
    // 2.0 as 2 and 10.0 as 10, and a line ends in CR LF.
    EXPECT_TRUE(c.contains(QStringLiteral("\"螺丝,M4\",2,10\r\n")));
    // Quotation marks inside a field are doubled and the whole field is quoted, hence the three
    // marks in a row at its end.
    EXPECT_TRUE(c.contains(QStringLiteral("\"垫片 \"\"大\"\"\",1,2.5\r\n")));
    // The totals line adds the columns up: 2 + 1 = 3 and 10 + 2.5 = 12.5.
    EXPECT_TRUE(c.contains(QStringLiteral("合计,3,12.5\r\n")));

    ASSERT_TRUE(writeHtml(*doc, file(QStringLiteral("a.html")), QStringLiteral("明细"), &error));
    QFile html(file(QStringLiteral("a.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(h.contains(QStringLiteral("&lt;华东&gt;供应商")));
    EXPECT_TRUE(h.contains(QStringLiteral("螺丝,M4")));
    // The escaped form being there does not rule out a raw one elsewhere, such as in another cell
    // or a heading, so the raw form is looked for too.
    EXPECT_FALSE(h.contains(QStringLiteral("<华东>")));

    ASSERT_TRUE(writeXlsx(*doc, file(QStringLiteral("a.xlsx")), QStringLiteral("明细"), &error)) << error.toStdString();
    // A workbook is a zip archive. Its texts stand in sharedStrings.xml, and a cell that uses one
    // holds just an index, while a numeric cell holds its value in the sheet itself. Finding 12.5
    // in the sheet thus shows that the amount was stored as a number.
    const QString sheet = QString::fromUtf8(zipEntry(file(QStringLiteral("a.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(zipEntry(file(QStringLiteral("a.xlsx")), QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_TRUE(strings.contains(QStringLiteral("螺丝,M4")));
    EXPECT_TRUE(strings.contains(QStringLiteral("&lt;华东&gt;供应商")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12.5</v>"))) << sheet.toStdString();
    // Once the program has set variables of its environment (printing does), a workbook is
    // still written: the library reads the environment for its temporary files.
    for (int i = 0; i < 300; ++i)
        qputenv(QByteArray("VARNEL_REPORT_TEST_") + QByteArray::number(i), QByteArray(200, 'x'));
    EXPECT_TRUE(writeXlsx(*doc, file(QStringLiteral("b.xlsx")), QStringLiteral("明细"), &error)) << error.toStdString();
    // The environment belongs to the whole process, so the variables are taken out again before
    // other tests run.
    for (int i = 0; i < 300; ++i)
        qunsetenv(QByteArray("VARNEL_REPORT_TEST_") + QByteArray::number(i));
    // The first sheet is known to hold the total, so an unreadable second workbook, which zipEntry
    // gives as empty bytes, cannot pass as equal.
    EXPECT_EQ(zipEntry(file(QStringLiteral("b.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")), sheet.toUtf8());

    // An existing file is never replaced.
    const QByteArray before = QByteArray("keep");
    QFile keep(file(QStringLiteral("keep.csv")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write(before);
    keep.close();
    // The plus sign turns each lambda into a plain function pointer. Every lambda has a type of
    // its own, and a braced list looped over with auto needs a single type. The wrappers also
    // level the writers' signatures, since writeXlsx takes a title as well.
    for (auto write : {+[](const Document &d, const QString &f, QString *e) { return writeCsv(d, f, e); },
                       +[](const Document &d, const QString &f, QString *e) { return writePdf(d, f, e); },
                       +[](const Document &d, const QString &f, QString *e) { return writeXlsx(d, f, QStringLiteral("x"), e); },
                       +[](const Document &d, const QString &f, QString *e) { return writeJpeg(d, f, e); }}) {
        // The target keeps its .csv name for all four writers, so the refusal has to come from the
        // file being there and not from its kind.
        EXPECT_FALSE(write(*doc, file(QStringLiteral("keep.csv")), &error));
        ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
        EXPECT_EQ(keep.readAll(), before);
        keep.close();
    }
}

TEST_F(ReportEngine, LabelsAcrossCarryBarcodesThatScanWhole)
{
    // Creating the set anew drops the columns and rows of SetUp. The source wraps the same object,
    // so the inputs need no change, and the three codes read back at the end show that no old row
    // was left.
    lines.CreateDataSet({QStringLiteral("SpSN"), QStringLiteral("SpName")});
    // Three lengths of code: 13 digits, 24 letters and a short one with a hyphen. The long one has
    // to fit the 56 mm box and still scan whole.
    const QStringList codes = {QStringLiteral("6901234567892"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"),
                               QStringLiteral("X-1")};
    for (const QString &c : codes)
        lines.AppendRecord({c, QStringLiteral("货品") + c});
    // Built from nothing rather than from the bill: a single detail band, so each record becomes
    // one label and the labels fill the three columns.
    Template t;
    t.page.columns = 3;
    t.page.columnGap = 4;
    Band d;
    d.kind = BandKind::Detail;
    d.height = 30;
    Object bc = text(2, 2, 56, 18, QStringLiteral("[从表.SpSN]"));
    bc.kind = ObjectKind::Barcode;
    d.objects.push_back(bc);
    d.objects.push_back(text(2, 21, 56, 6, QStringLiteral("[从表.SpName]")));
    t.bands.push_back(d);
    QString error;
    auto doc = layout(t, in, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    ASSERT_TRUE(writePdf(*doc, file(QStringLiteral("labels.pdf")), &error));
    QStringList read = PdfTools::barcodes(file(QStringLiteral("labels.pdf")));
    // The reader may find the codes in another order than the records have, so both lists are
    // sorted before they are compared.
    read.sort();
    QStringList want = codes;
    want.sort();
    EXPECT_EQ(read, want);
    // Labels sit side by side on one row.
    ASSERT_EQ(doc->pageCount(), 1);

    ASSERT_TRUE(writeJpeg(*doc, file(QStringLiteral("labels.jpg")), &error, 300));
    EXPECT_EQ(PdfTools::barcodesInImage(file(QStringLiteral("labels.jpg"))).size(), 3);

    // A code that names the page count carries the count, in its readable line and its cell.
    Template counted = t;
    // The copy was taken before the symbology is changed below, so it still uses the default one,
    // which accepts letters and hyphens. All labels fit on one page, hence P1 before X-1.
    counted.bands[0].objects[0].text = QStringLiteral("P[TotalPages]-[从表.SpSN]");
    const auto countedDoc = layout(counted, in, &error);
    ASSERT_TRUE(countedDoc) << error.toStdString();
    EXPECT_TRUE(drawn(*countedDoc->page(0)).join(QLatin1Char('\n')).contains(QStringLiteral("P1-X-1")));
    EXPECT_TRUE(tableLines(*countedDoc).join(QLatin1Char('\n')).contains(QStringLiteral("P1-X-1")));

    // A code the symbology cannot take fails the print and names the code.
    t.bands[0].objects[0].symbology = QStringLiteral("ean13");
    // EAN-13 takes digits only. The first code, 6901234567892, is a valid one (its check digit 2
    // is right), so the error has to name the second, the 24 letters.
    EXPECT_FALSE(layout(t, in, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"))) << error.toStdString();
    // So it does before a page laid out as needed is asked for.
    error.clear();
    // The error was emptied just before, so the code's name found in it comes from this call and
    // not from the layout above.
    EXPECT_FALSE(layoutAsNeeded(t, in, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"))) << error.toStdString();
}

// A page of every way a text is set: aligned nine ways, wrapped, broken by its own line
// ends, too long for its box (clipped), bold and framed, among lines and boxes, many texts
// repeated from row to row.
Template drawnTemplate()
{
    Template t;
    t.page.height = 148;
    Band title;
    title.kind = BandKind::Title;
    title.height = 16;
    Object head = text(0, 0, 190, 10, QStringLiteral("销售明细表 Sales [主表.BillCode]"));
    head.fontSize = 16;
    head.bold = true;
    head.frame = true;
    head.align = Qt::AlignCenter;
    title.objects.push_back(head);
    // A line object takes its course from its box: 190 wide and 0 high is a level rule.
    Object rule = text(0, 12, 190, 0, {});
    rule.kind = ObjectKind::Line;
    rule.lineWidth = 0.5;
    title.objects.push_back(rule);
    Band header;
    header.kind = BandKind::DetailHeader;
    header.height = 7;
    header.everyPage = true;
    // The columns join without gaps, each x being the x and width before it added up, and end at
    // 145 + 45 = 190, the width of the heading.
    const struct {
        double x, w;
        const char *caption;
        Qt::Alignment align;
    } columns[] = {{0, 10, "行", Qt::AlignRight | Qt::AlignVCenter}, {10, 40, "商品名称", Qt::AlignLeft | Qt::AlignVCenter},
                   {50, 45, "说明", Qt::AlignLeft | Qt::AlignTop}, {95, 25, "数量", Qt::AlignRight | Qt::AlignBottom},
                   {120, 25, "单价", Qt::AlignHCenter | Qt::AlignBottom}, {145, 45, "备注", Qt::AlignRight | Qt::AlignTop}};
    // Goes with columns by index, so the two arrays have to keep the same length and order.
    const char *fields[] = {"[Line]", "[从表.name]", "[从表.note]", "[从表.qty]", "[从表.price|0.00]", "[从表.remark]"};
    Band detail;
    detail.kind = BandKind::Detail;
    detail.height = 9;
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        Object h = text(columns[i].x, 0, columns[i].w, 7, QString::fromUtf8(columns[i].caption));
        h.bold = true;
        h.frame = true;
        h.align = Qt::AlignCenter;
        header.objects.push_back(h);
        Object d = text(columns[i].x, 0, columns[i].w, 9, QString::fromUtf8(fields[i]));
        d.align = columns[i].align;
        // Only the note and the remark wrap. The other columns stay on one line, so a long name
        // runs past its 40 mm box and has to be clipped.
        d.wrap = i == 2 || i == 5;
        d.fontSize = i == 5 ? 7 : 9;
        detail.objects.push_back(d);
    }
    // At y = 9, the full height of the band, the rule lies on the lower edge of the row.
    Object under = text(0, 9, 190, 0, {});
    under.kind = ObjectKind::Line;
    detail.objects.push_back(under);
    Object box = text(188, 1, 2, 7, {});
    box.kind = ObjectKind::Rect;
    detail.objects.push_back(box);
    Band summary;
    summary.kind = BandKind::Summary;
    summary.height = 8;
    Object total = text(95, 1, 25, 6, QStringLiteral("[SUM(从表.qty)]"));
    total.bold = true;
    total.align = Qt::AlignRight | Qt::AlignVCenter;
    summary.objects.push_back(total);
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 6;
    Object pn = text(0, 0, 190, 6, QStringLiteral("第 [Page] 页 共 [TotalPages] 页"));
    pn.align = Qt::AlignCenter;
    footer.objects.push_back(pn);
    t.bands = {title, header, detail, summary, footer};
    return t;
}

// Replaces the contents of the given set with rows chosen to strain the drawing: mixed scripts,
// text too long for its box, line ends and tabs, and empty remarks.
void drawnRows(db::DataSet &ds, int count)
{
    ds.CreateDataSet({QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("qty"), QStringLiteral("price"),
                      QStringLiteral("remark")});
    const QString names[] = {QStringLiteral("螺丝 M4×20"), QStringLiteral("不锈钢六角螺栓 M12×80 加长加厚型号"),
                             QStringLiteral("垫片"), QStringLiteral("Washer, flat DIN 125 A4 stainless WWWWWWWW")};
    const QString notes[] = {QStringLiteral("短"),
                             QStringLiteral("这一段说明文字较长，在格子里折成两行以上，第三行超出格子被剪掉 wrapped words here"),
                             QStringLiteral("第一行\n第二行\t制表"), QStringLiteral("averyveryverylongwordwithoutanybreakatall_x")};
    // Names change with each row and notes with every second one, so a pair of them comes back
    // after eight rows. Row 5 gets one very wide quantity, 7.5 + 123456789 = 123456796.5, and two
    // rows out of three have no remark.
    for (int i = 0; i < count; ++i)
        ds.AppendRecord({names[i % 4], notes[(i / 2) % 4], double(i % 7) * 1.5 + (i == 5 ? 123456789.0 : 0.0),
                         0.01 * i + 3.1, i % 3 ? QString() : QStringLiteral("右上角的备注，在小字里折行 remark %1").arg(i)});
}

// The file the old painting gave, kept beside this test.
QByteArray kept(const QString &name)
{
    QFile f(QStringLiteral(VARNEL_SOURCE_DIR "/tests/platform/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many pixels differ visibly (by more than a faint shade in some channel) between two
// pictures of the same size; every pixel when the sizes differ.
int visiblyDifferent(const QImage &a, const QImage &b)
{
    // One more than the number of pixels, so the result is not zero even when the first picture is
    // empty, as after a failed load.
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    // In this format each pixel is one 32-bit QRgb, which is what lets the scan lines below be
    // read through a QRgb pointer whatever format the pictures came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        // A channel may differ by up to 48 of 255 before the pixel counts: 255 against 207 passes,
        // 255 against 206 does not. This lets small differences in smoothing through, while a
        // glyph that has moved shows up.
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 48 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 48
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > 48)
                ++n;
    }
    return n;
}

// Every text lands where the old painting put it, in the PDF (its text and pages, read
// back) and on a picture (the preview's and the JPEG export's way), clipped where it
// overflows its box as before.
TEST_F(ReportEngine, TextsAreDrawnWhereTheyAlwaysWere)
{
    // The master record of SetUp stays in place and supplies the bill code in the heading.
    drawnRows(lines, 40);
    QString error;
    auto doc = layoutAsNeeded(drawnTemplate(), in, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString pdf = file(QStringLiteral("drawn.pdf"));
    ASSERT_TRUE(writePdf(*doc, pdf, &error)) << error.toStdString();
    EXPECT_EQ(PdfTools::pageCount(pdf), 4);
    EXPECT_EQ(PdfTools::text(pdf), QString::fromUtf8(kept(QStringLiteral("drawn-text.txt"))));

    // A page of 210 by 148 mm at 100 dots per inch: 210 / 25.4 × 100 = 826.8 gives 827 pixels
    // across, and 148 gives 583 down.
    QImage painted(int(210 / 25.4 * 100 + 0.5), int(148 / 25.4 * 100 + 0.5), QImage::Format_RGB32);
    // 100 dots per inch are 3937 per metre. Font sizes are in points, so without this the text
    // would be scaled by whatever resolution the image has by default.
    painted.setDotsPerMeterX(int(100 / 0.0254 + 0.5));
    painted.setDotsPerMeterY(int(100 / 0.0254 + 0.5));
    painted.fill(Qt::white);
    {
        // The block ends the painter before the picture is compared.
        QPainter p(&painted);
        p.setRenderHint(QPainter::TextAntialiasing);
        doc->paint(p, 0);
    }
    QImage was;
    ASSERT_TRUE(was.loadFromData(kept(QStringLiteral("drawn-page.png"))));
    EXPECT_EQ(visiblyDifferent(painted, was), 0);
    QImage fromPdf = PdfTools::pageImage(pdf, 1, 100), wasPdf;
    ASSERT_TRUE(wasPdf.loadFromData(kept(QStringLiteral("drawn-pdf-page.png"))));
    EXPECT_EQ(visiblyDifferent(fromPdf, wasPdf), 0);
}

// Each text, set once and drawn from its glyphs, lands as the painter's own drawText puts
// it: every alignment, wrapped or not, spaces at its ends, line ends, returns and tabs, a
// word longer than its box, a box too low for its lines, twice in a row (from the cache), at
// two resolutions and at odd fractions of a pixel.
TEST(ReportText, SetAsThePainterSetsIt)
{
    const QString texts[] = {QStringLiteral("螺丝 M4×20"), QStringLiteral("  前后有空格  "), QStringLiteral(" "),
                             QStringLiteral("第一行\n第二行\r\n第三行\t制表"),
                             QStringLiteral("averyveryverylongwordwithoutanybreakatall_x"),
                             QStringLiteral("这一段说明文字较长，在格子里折成好几行，最后几行超出格子的高度 and some words to wrap")};
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The fractions keep text from starting on a whole pixel. The second box is 12.2 pixels high,
    // lower than the 9 point font, which measures 12.5 pixels at 100 dpi and 18.75 at 150, so even
    // a single line overflows.
    const QRectF boxes[] = {QRectF(20.3, 10.77, 153.5, 27.56), QRectF(7.49, 3.51, 61.1, 12.2)};
    int compared = 0;
    for (const int dpi : {100, 150})
        for (const QString &text : texts)
            for (const Qt::Alignment h : horizontal)
                for (const Qt::Alignment v : vertical)
                    for (const bool wrap : {false, true})
                        for (const QRectF &box : boxes)
                            for (const bool bold : {false, true}) {
                                const int flags = int(h | v) | (wrap ? int(Qt::TextWordWrap) : 0);
                                QImage was(320, 120, QImage::Format_RGB32), now(320, 120, QImage::Format_RGB32);
                                // Both pictures get the same size, resolution and white ground, so
                                // that a difference can come only from how the text was drawn.
                                for (QImage *i : {&was, &now}) {
                                    i->setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
                                    i->setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
                                    i->fill(Qt::white);
                                }
                                {
                                    QPainter p(&was);
                                    p.setFont(reportFont(9, bold));
                                    p.drawText(box, flags, text);
                                    // Neither 150.25 nor 60.6 is a whole number, so the second
                                    // drawing falls on other fractions of a pixel than the first:
                                    // x goes from 20.3 to 170.55 in the larger box. Glyph
                                    // positions rounded for the first place would show here.
                                    p.drawText(box.translated(150.25, 60.6), flags, text);
                                }
                                {
                                    QPainter p(&now);
                                    // Declared after the painter it draws with, so it is gone
                                    // before the painter ends.
                                    TextRuns runs(p);
                                    runs.draw(box, flags, text, 9, bold);
                                    runs.draw(box.translated(150.25, 60.6), flags, text, 9, bold);
                                }
                                EXPECT_EQ(visiblyDifferent(now, was), 0)
                                    << text.toStdString() << " flags " << flags << " box " << box.width() << " at " << dpi << " dpi";
                                ++compared;
                            }
    // All combinations must have run, 864 in all: 2 resolutions, 6 texts, 3 by 3 alignments,
    // wrapped or not, 2 boxes, bold or not. A list that is lengthened above needs its factor
    // changed here.
    EXPECT_EQ(compared, 2 * 6 * 3 * 3 * 2 * 2 * 2);
}

TEST_F(ReportEngine, FakePrintersWritePdfAndCanRefuse)
{
    // These printers write a PDF into the fixture's directory, so printing can be tested without a
    // device and the printed text read back from the file.
    PdfPrinters printers({QStringLiteral("P1")}, dir.path());
    QString error;
    auto doc = layout(bill, in, &error);
    ASSERT_TRUE(doc);
    QPrinter printer;
    ASSERT_TRUE(printers.print(*doc, QStringLiteral("P1"), &printer, &error)) << error.toStdString();
    ASSERT_EQ(printers.files.size(), 1);
    EXPECT_TRUE(PdfTools::text(printers.files[0]).contains(QStringLiteral("JH.20261216-00001")));
    // From here on the printer turns the job down, and print has to report that with false and a
    // message.
    printers.refuse = true;
    EXPECT_FALSE(printers.print(*doc, QStringLiteral("P1"), &printer, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
