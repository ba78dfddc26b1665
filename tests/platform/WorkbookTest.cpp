/*
 * Writes small workbooks to a temporary directory, reads them back through `workbook::open` and
 * `workbook::readSheet`, and checks headings, cell types, texts and dates for both .xls and .xlsx.
 * The .xls samples come from `workbook::writeXls`, while the .xlsx ones are put together from
 * sheet XML so that a test can choose the exact cell markup. Broken input has to end in a
 * `workbook::Error` with a message. One test swaps the program that reads .xls files for shell
 * scripts, a setting that outlives any single reader and is therefore cleared at its end. The last
 * tests call the cell text and date helpers directly, without a file.
 */
#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/XlsWriter.h"
#include "tests/common/SampleWorkbooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using workbook::Cell;

// GoogleTest builds a new fixture for each test, so each has its own directory, removed when the
// fixture is destroyed, and the short file names cannot clash.
class WorkbookRead : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

QStringList texts(const workbook::Row &row)
{
    QStringList out;
    for (const auto &c : row)
        out << c.text();
    return out;
}

TEST_F(WorkbookRead, XlsSheetsInOrderWithTypedCells)
{
    const QString file = path(QStringLiteral("a.xls"));
    // The rows differ in length on purpose, and the fifth heading is blank although a value stands
    // below it.
    const std::vector<QVariantList> rows = {
        {QStringLiteral("编码"), QStringLiteral("电话"), QStringLiteral("价格"), QStringLiteral("日期"), QString()},
        {QStringLiteral("K1"), 13800138000.0, 12.5, QDate(2026, 3, 1), true},
        {QVariant(), QVariant(), 123.0},
        {QStringLiteral("K3")},
    };
    ASSERT_TRUE(workbook::writeXls(file, {{QStringLiteral("往来单位"), rows}, {QStringLiteral("Sheet2"), {{1.0}}}}));
    auto reader = workbook::open(file);
    EXPECT_EQ(reader->sheetNames(), (QStringList{QStringLiteral("往来单位"), QStringLiteral("Sheet2")}));
    const workbook::Sheet s = workbook::readSheet(*reader, QStringLiteral("往来单位"));
    // The blank heading is replaced by "F" and the column's position counted from 1, so the fifth
    // column becomes F5.
    EXPECT_EQ(s.header, (QStringList{QStringLiteral("编码"), QStringLiteral("电话"), QStringLiteral("价格"),
                                     QStringLiteral("日期"), QStringLiteral("F5")}));
    ASSERT_EQ(s.rows.size(), 3u);
    // Sheet rows count from 1 and the heading takes row 1, so the data starts at 2.
    EXPECT_EQ(s.firstRow, 2);
    // `mid(0, 4)` leaves the Boolean in the fifth column out of the text comparison.
    EXPECT_EQ(texts(s.rows[0]).mid(0, 4), (QStringList{QStringLiteral("K1"), QStringLiteral("13800138000"),
                                                       QStringLiteral("12.5"), QStringLiteral("2026-03-01")}));
    EXPECT_EQ(s.rows[0][3].type, Cell::DateTime);
    EXPECT_EQ(s.rows[1][0].type, Cell::Empty);
    EXPECT_EQ(s.rows[1][2].text(), QStringLiteral("123"));
    // This row was written with a single value, so a short row has to be padded with Empty cells
    // for index 1 to exist.
    EXPECT_EQ(s.rows[2][1].type, Cell::Empty);
}

TEST_F(WorkbookRead, Xls1904DatesAndLongSharedStringTable)
{
    const QString file = path(QStringLiteral("b.xls"));
    std::vector<QVariantList> rows = {{QStringLiteral("编码"), QStringLiteral("入职")}};
    // Enough distinct texts that the string table runs over several records.
    for (int i = 0; i < 3000; ++i)
        rows.push_back({QStringLiteral("职员编号%1").arg(i), QDate(2020, 1, 1).addDays(i)});
    // The texts come to about 46 KB in UTF-16, while one BIFF8 record holds at most 8224 bytes.
    // The final `true` selects the 1904 date system, so the dates below come out right only if the
    // reader notices it too.
    ASSERT_TRUE(workbook::writeXls(file, {{QStringLiteral("S"), rows}}, true));
    // The temporary reader lives until the end of the full expression, long enough for `readSheet`
    // to use it.
    const workbook::Sheet s = workbook::readSheet(*workbook::open(file), QStringLiteral("S"));
    ASSERT_EQ(s.rows.size(), 3000u);
    EXPECT_EQ(s.rows[2999][0].text(), QStringLiteral("职员编号2999"));
    EXPECT_EQ(s.rows[0][1].value.toDateTime().date(), QDate(2020, 1, 1));
    EXPECT_EQ(s.rows[2999][1].value.toDateTime().date(), QDate(2020, 1, 1).addDays(2999));
}

TEST_F(WorkbookRead, XlsxSharedInlineFormulaSparseAndTypedCells)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // The cells cover shared strings (`t="s"`, an index into the list given to `write`), inline
    // text, a formula with its stored result, a Boolean, an error and styled numbers. C1, B2 and
    // the whole of row 3 are absent, so positions must come from the `r` attributes and not from
    // counting elements.
    const QString xml = QStringLiteral(
        "<worksheet xmlns=\"%1\"><dimension ref=\"A1:F4\"/><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>金额</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"K\"&amp;1</f><v>K1</v></c><c r=\"C2\" t=\"b\"><v>1</v></c>"
        "<c r=\"D2\" s=\"3\"><v>1.5E+3</v></c><c r=\"E2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"F2\" s=\"2\"><v>45000.5</v></c></row>"
        "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><r><t>富</t></r><r><t>文本</t></r><rPh><t>ふ</t></rPh></is></c>"
        "<c r=\"D4\"><v>0.1</v></c></row>"
        "</sheetData></worksheet>").arg(ns);
    // The upper-case extension checks that the format is recognised whatever the case of the name.
    const QString file = path(QStringLiteral("c.XLSX"));
    ASSERT_TRUE(SampleXlsx::write(file, {{QStringLiteral("第二"), SampleXlsx::sheetXml({{1.0}}, nullptr)},
                                         {QStringLiteral("数据"), xml}},
                                  {QStringLiteral("编码"), QStringLiteral("名称")}));
    auto reader = workbook::open(file);
    EXPECT_EQ(reader->sheetNames(), (QStringList{QStringLiteral("第二"), QStringLiteral("数据")}));
    const workbook::Sheet s = workbook::readSheet(*reader, QStringLiteral("数据"));
    // C1 is missing and nothing is given for E1 and F1, yet row 2 has cells there, so these
    // columns get the names F3, F5 and F6.
    EXPECT_EQ(s.header, (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("F3"),
                                     QStringLiteral("金额"), QStringLiteral("F5"), QStringLiteral("F6")}));
    ASSERT_EQ(s.rows.size(), 3u);   // row 3 is a gap
    const workbook::Row &r2 = s.rows[0];
    // The stored result K1 is read, not the formula text.
    EXPECT_EQ(r2[0].text(), QStringLiteral("K1"));
    EXPECT_EQ(r2[1].type, Cell::Empty);
    EXPECT_EQ(r2[2].type, Cell::Boolean);
    EXPECT_EQ(r2[3].type, Cell::Number);
    // The file holds 1.5E+3, and the text shows it written out. Style 3 leaves the cell a Number,
    // whereas style 2 on F2 makes it a DateTime.
    EXPECT_EQ(r2[3].text(), QStringLiteral("1500"));
    EXPECT_EQ(r2[4].type, Cell::Error);
    EXPECT_EQ(r2[4].text(), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(r2[5].type, Cell::DateTime);
    // The whole part 45000 is 15 March 2023 and the fraction .5 is half a day, hence 12:00.
    EXPECT_EQ(r2[5].value.toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    for (const auto &c : s.rows[1])
        EXPECT_TRUE(c.isEmpty());
    // The two rich text runs are joined, and the phonetic guide in `rPh` is left out.
    EXPECT_EQ(s.rows[2][1].text(), QStringLiteral("富文本"));
    EXPECT_EQ(s.rows[2][3].text(), QStringLiteral("0.1"));
}

TEST_F(WorkbookRead, Xlsx1904DateSystem)
{
    QStringList shared;
    // `sheetXml` receives the shared list by pointer, so it has to run before `write` is given
    // that list. The two date rows are spliced in just before the closing tag.
    const QString xml = SampleXlsx::sheetXml({{QStringLiteral("d")}}, &shared)
                            .replace(QStringLiteral("</sheetData>"),
                                     QStringLiteral("<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0</v></c></row>"
                                                    "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>43831</v></c></row></sheetData>"));
    const QString file = path(QStringLiteral("d.xlsx"));
    ASSERT_TRUE(SampleXlsx::write(file, {{QStringLiteral("S"), xml}}, shared, true));
    const workbook::Sheet s = workbook::readSheet(*workbook::open(file), QStringLiteral("S"));
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0][0].value.toDateTime().date(), QDate(1904, 1, 1));
    // Serial 0 is 1 January 1904 here. 43831 would be 1 January 2020 in the 1900 system, and the
    // 1904 system lies 1462 days later, which gives 2 January 2024.
    EXPECT_EQ(s.rows[1][0].value.toDateTime().date(), QDate(2024, 1, 2));
}

TEST_F(WorkbookRead, UnreadableFilesGiveAReason)
{
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {{"text.xlsx", "not a workbook"},
                 {"encrypted.xlsx", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0')},
                 {"text.xls", "not a workbook either"},
                 {"cut.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(20, '\1')}};
    for (const auto &c : cases) {
        QFile f(path(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing flushes the buffered bytes, so `open` sees the complete content.
        f.close();
        try {
            workbook::open(f.fileName());
            ADD_FAILURE() << c.name << " opened";
        } catch (const workbook::Error &e) {
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }
}

// A mutation of the goods template that makes the reader library read far past a buffer: the
// reading runs in a process of its own, so the fault cannot touch this one. The file is
// refused with a reason, twice alike, and a sound workbook reads afterwards.
TEST_F(WorkbookRead, AHostileXlsIsRefusedAndReadingGoesOn)
{
    const QString hostile = QStringLiteral(VARNEL_SOURCE_DIR "/tests/platform/goods-template-mutated.xls");
    ASSERT_TRUE(QFile::exists(hostile));
    // The error may come from opening, from listing the sheets or from reading one, and each of
    // these counts as a refusal.
    for (int i = 0; i < 2; ++i) {
        try {
            auto reader = workbook::open(hostile);
            for (const QString &sheet : reader->sheetNames())
                workbook::readSheet(*reader, sheet);
            ADD_FAILURE() << "read";
        } catch (const workbook::Error &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    const QString sound = path(QStringLiteral("sound.xls"));
    ASSERT_TRUE(workbook::writeXls(sound, {{QStringLiteral("S"), {{QStringLiteral("编码")}, {QStringLiteral("A1")}}}}));
    const workbook::Sheet s = workbook::readSheet(*workbook::open(sound), QStringLiteral("S"));
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0][0].text(), QStringLiteral("A1"));
}

// The peak of this process's resident memory, in KiB.
qint64 peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   5120 kB" loses its six-character label, is trimmed and split at the
    // blank, giving 5120. Without such a line the result is 0.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Whatever the reader process writes, the program reads no more than a sound workbook gives
// and refuses the rest with one message: lengths past every bound (2^63-1 among them),
// garbage, too many cells, output without end.
TEST_F(WorkbookRead, CraftedReaderOutputIsRefusedWithinBoundedMemory)
{
    const QString xls = path(QStringLiteral("any.xls"));
    ASSERT_TRUE(workbook::writeXls(xls, {{QStringLiteral("S"), {{1.0}}}}));
    // In the scripts the last number of a `C` line is the length in bytes of the text after it: "C
    // 0 0 104 2" is followed by ID, which becomes the heading, and the `C 1 0` line supplies A1 as
    // the only data row. No script looks at its arguments, so the real content of any.xls plays no
    // part.
    struct Case {
        const char *what;
        QByteArray script;   // the stand-in reader's shell commands
        bool readable = false;
    } cases[] = {
        {"sound", "printf 'V1 1\\nN 1\\nS\\nD 2 1\\nC 0 0 104 2\\nID\\nC 1 0 104 2\\nA1\\nZ\\n'", true},
        {"a name of 2^63-1 bytes", "printf 'V1 1\\nN 9223372036854775807\\nS\\n'"},
        {"a cell of 2^63-1 bytes", "printf 'V1 1\\nN 1\\nS\\nD 2 1\\nC 0 0 104 9223372036854775807\\nID\\nZ\\n'"},
        {"a cell of 2^64-1 bytes", "printf 'V1 1\\nN 1\\nS\\nD 2 1\\nC 0 0 104 18446744073709551615\\nID\\nZ\\n'"},
        {"a length with a sign", "printf 'V1 1\\nN 1\\nS\\nD 2 1\\nC 0 0 104 +2\\nID\\nZ\\n'"},
        {"a text past the longest cell", "printf 'V1 1\\nN 1\\nS\\nD 2 1\\nC 0 0 104 200000\\n'; head -c 200000 /dev/zero | tr '\\0' a; printf '\\nZ\\n'"},
        {"a cell beyond the sheet", "printf 'V1 1\\nN 1\\nS\\nD 2 1\\nC 2 0 104 1\\na\\nZ\\n'"},
        {"a sheet count past the format", "printf 'V1 4294967297\\n'"},
        {"garbage", "head -c 100000 /dev/urandom"},
        {"too many cells", "printf 'V1 1\\nN 1\\nS\\nD 1 1\\n'; yes 'C 0 0 104 1\na' | head -n 6000000; printf 'Z\\n'"},
        {"output without end", "printf 'V1 1\\nN 1\\nS\\nD 1 1\\n'; exec yes 'C 0 0 104 1\na'"},
        {"a crash", "printf 'V1 1\\n'; kill -SEGV $$"},
    };
    for (const Case &c : cases) {
        const QString program = path(QStringLiteral("reader.sh"));
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + c.script + "\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before it is made executable and used.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        workbook::setXlsReaderProgram(program);
        // The kernel's figure is a high-water mark that never falls by itself, so each case is
        // measured against the peak reached before it.
        const qint64 before = peakKiB();
        try {
            const workbook::Sheet s = workbook::readSheet(*workbook::open(xls), QStringLiteral("S"));
            EXPECT_TRUE(c.readable) << c.what;
            EXPECT_EQ(s.header, QStringList{QStringLiteral("ID")}) << c.what;
            ASSERT_EQ(s.rows.size(), 1u) << c.what;
            EXPECT_EQ(s.rows[0][0].text(), QStringLiteral("A1"));
        } catch (const workbook::Error &e) {
            EXPECT_FALSE(c.readable) << c.what << ": " << e.message().toStdString();
            // A crash, garbage and excessive lengths must all give this same message.
            EXPECT_EQ(e.message(), QStringLiteral("EXCEL文件已损坏或无法读取。")) << c.what;
        }
        // The figures are in KiB, so the peak may grow by less than 1 GiB per case.
        EXPECT_LT(peakKiB(), std::max<qint64>(before, 0) + 1024 * 1024) << c.what;   // well under the 2-3 GB of old
    }
    // Without this, later .xls reads in the same process would still run the last script.
    workbook::setXlsReaderProgram({});
}

TEST(WorkbookCells, NumbersShowWithoutExponentOrTrailingZero)
{
    // 1e20 must appear with all its digits, and 0.1 must not show the digits of its inexact binary
    // value.
    const struct {
        double v;
        const char *text;
    } cases[] = {{13800138000.0, "13800138000"}, {123.0, "123"}, {0.1, "0.1"}, {-2.25, "-2.25"},
                 {1e20, "100000000000000000000"}, {123456.789, "123456.789"}};
    for (const auto &c : cases)
        EXPECT_EQ((Cell{Cell::Number, c.v}.text()), QString::fromLatin1(c.text)) << c.v;
}

TEST(WorkbookCells, DateFormatsAreKnown)
{
    EXPECT_TRUE(workbook::isDateFormat(14, {}));
    // Quoted text is only a literal: the y and m outside the quotes make this a date, while the
    // quoted unit in format 166 does not.
    EXPECT_TRUE(workbook::isDateFormat(164, QStringLiteral("yyyy\"年\"m\"月\"")));
    EXPECT_TRUE(workbook::isDateFormat(165, QStringLiteral("[h]:mm")));
    EXPECT_FALSE(workbook::isDateFormat(166, QStringLiteral("#,##0.00\"元\"")));
    // The d in [Red] is part of a colour name, not a day, whereas [h] above stands for elapsed
    // hours.
    EXPECT_FALSE(workbook::isDateFormat(167, QStringLiteral("[Red]0.00;[Blue]-0.00")));
    EXPECT_FALSE(workbook::isDateFormat(0, QStringLiteral("General")));
    EXPECT_EQ(workbook::serialToDateTime(1, false).date(), QDate(1900, 1, 1));
    // Serial 60 is the 29 February 1900 that Excel counts although it never existed. January and
    // February take serials 1 to 59, so 1 March is 61 and not 60.
    EXPECT_EQ(workbook::serialToDateTime(61, false).date(), QDate(1900, 3, 1));
    EXPECT_EQ(workbook::serialToDateTime(45000.25, false), QDateTime(QDate(2023, 3, 15), QTime(6, 0)));
}

} // namespace
