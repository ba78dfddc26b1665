/*
 * Exports a small grid with GridToExcel and reads the workbook back from disk, so the checks rest
 * on what was really written. An .xlsx file is a zip archive of XML parts: zipEntry takes one part
 * out, and readSheet and sheetName parse the parts they need. The fixture gives each test two rows
 * of mixed text and numbers and a temporary folder. Besides the contents, the tests cover the
 * calls that must return false: a name already taken, nothing to export, a folder that is not
 * there and a cancelled run.
 */
#include "core/forms/ExportProgress.h"
#include "core/text/Common.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// A missing archive, a missing entry and a failed read all give an empty array. The XML readers
// then stop at once, so the caller ends up with no cells or an empty name and the comparison in
// the test fails.
QByteArray zipEntry(const QString &zipPath, const QString &entry)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The first sheet as cell reference -> text, with shared strings resolved; numbers keep
// the marker "n:" so a test sees they were written as numbers.
std::map<QString, QString> readSheet(const QString &path)
{
    // Filled before the sheet is read, because a text cell holds only an index into this list.
    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
                // One shared string may be split over several t elements, so the pieces are joined
                // until its si element ends.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    std::map<QString, QString> cells;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            // The value element comes inside the cell element, so the reference and type kept here
            // belong to the next value read. A cell without a value gets no entry in the map.
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // A cell of type s holding 5 becomes the sixth shared string; one of another type
            // holding 3 becomes "n:3". value() gives an empty string for an index outside the
            // list.
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : QStringLiteral("n:") + v;
        }
    }
    return cells;
}

QString sheetName(const QString &path)
{
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            return xml.attributes().value(QLatin1String("name")).toString();
    }
    return {};
}

class GridToExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        model.setHorizontalHeaderLabels(
            {QStringLiteral("单据编号"), QStringLiteral("内部"), QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("货品编码")});
        // The rows mix an int and a double with numbers held as text ("12.50", "-7") and with
        // digits that are a code ("00012"), which must not come out as the number 12.
        addRow({QStringLiteral("SX.20261215-00001"), QStringLiteral("x"), 3, QStringLiteral("12.50"), QStringLiteral("00012")});
        addRow({QStringLiteral("SX.20261215-00002"), QStringLiteral("y"), 1.25, QStringLiteral("-7"), QStringLiteral("螺丝 M6")});
        view.setModel(&model);
    }
    void addRow(const QVariantList &values)
    {
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *item = new QStandardItem;
            // Setting the variant itself keeps its type, so 3 stays an int and 1.25 a double; an
            // item built from a string would hold text.
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        model.appendRow(items);
    }
    QString file(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStandardItemModel model;
    QTableView view;
};

TEST_F(GridToExcelTest, WritesShownColumnsInShownOrderWithNumbersAsNumbers)
{
    // Hiding column 1 and moving column 4 to the front leaves the columns 4, 0, 2, 3 on view,
    // which become A, B, C, D in the sheet.
    view.setColumnHidden(1, true);
    view.horizontalHeader()->moveSection(4, 0);   // goods code shown first
    const QString path = file(QStringLiteral("出货.xlsx"));
    ASSERT_TRUE(GridToExcel(&view, QStringLiteral(" 销售出货单据管理 "), path));

    // The blanks around the title are gone from the sheet name.
    EXPECT_EQ(sheetName(path), QStringLiteral("销售出货单据管理"));
    const auto cells = readSheet(path);
    const std::map<QString, QString> expected = {
        {"A1", QStringLiteral("货品编码")}, {"B1", QStringLiteral("单据编号")},
        {"C1", QStringLiteral("数量")}, {"D1", QStringLiteral("金额")},
        {"A2", QStringLiteral("00012")},   // a code keeps its leading zeros
        {"B2", QStringLiteral("SX.20261215-00001")}, {"C2", "n:3"}, {"D2", "n:12.5"},
        {"A3", QStringLiteral("螺丝 M6")},
        {"B3", QStringLiteral("SX.20261215-00002")}, {"C3", "n:1.25"}, {"D3", "n:-7"},
    };
    // Comparing whole maps also catches a cell too many, such as the "x" of the hidden column.
    EXPECT_EQ(cells, expected);
}

// Stopped with 取消 of its progress window, an export leaves no file, half or whole, and
// says it was stopped; the next one writes its workbook whole.
TEST_F(GridToExcelTest, StoppedByItsProgressWindowLeavesNoFile)
{
    // Without a delay the window appears even for two rows. The setting is static and outlives the
    // test, so it is set again below.
    ExportProgress::setShowAfter(0);
    const QString path = file(QStringLiteral("stopped.xlsx"));
    bool seen = false, cancelled = false;
    // GridToExcel returns only when it is done, so the cancelling has to come from a timer that
    // fires while the export lets events through.
    QTimer::singleShot(0, &view, [&] {
        if (auto *w = view.window()->findChild<QProgressDialog *>(QStringLiteral("dlgExportProgress"))) {
            seen = w->isVisible() && w->findChild<QPushButton *>() && w->findChild<QPushButton *>()->text() == QStringLiteral("取消");
            w->cancel();
        }
    });
    EXPECT_FALSE(GridToExcel(&view, QStringLiteral("表"), path, &cancelled));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(view.window()->findChild<QProgressDialog *>(QStringLiteral("dlgExportProgress")), nullptr);

    // Path and flag are used again on purpose: the stopped run must have left the name free, and
    // this call must set the flag back to false.
    EXPECT_TRUE(GridToExcel(&view, QStringLiteral("表"), path, &cancelled));
    EXPECT_FALSE(cancelled);
    ExportProgress::setShowAfter(300);
    const auto cells = readSheet(path);
    EXPECT_EQ(cells.at(QStringLiteral("A3")), QStringLiteral("SX.20261215-00002"));
    EXPECT_EQ(cells.at(QStringLiteral("D3")), QStringLiteral("n:-7"));
    // A title row and two data rows of five columns each, 3 x 5 = 15, as no column is hidden here.
    EXPECT_EQ(cells.size(), 15u);
}

TEST_F(GridToExcelTest, NeverReplacesAFileAndRefusesNothingToWrite)
{
    const QString path = file(QStringLiteral("old.xlsx"));
    {
        // The inner block closes the file before the export runs, so its bytes are on disk by
        // then.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    EXPECT_FALSE(GridToExcel(&view, QStringLiteral("表"), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));

    EXPECT_FALSE(GridToExcel(&view, QStringLiteral("表"), QStringLiteral("  ")));
    EXPECT_FALSE(GridToExcel(nullptr, QStringLiteral("表"), file(QStringLiteral("a.xlsx"))));
    // The titles stay in the model, but titles without rows are nothing to export.
    model.removeRows(0, model.rowCount());
    EXPECT_FALSE(GridToExcel(&view, QStringLiteral("表"), file(QStringLiteral("empty.xlsx"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("empty.xlsx"))));
}

TEST_F(GridToExcelTest, ASheetNameExcelRefusesIsMadeValid)
{
    const QString path = file(QStringLiteral("n.xlsx"));
    ASSERT_TRUE(GridToExcel(&view, QStringLiteral("应收/应付[汇总]:2026?"), path));
    // Each of / [ ] : ? turns into one underscore, so "]:" gives two in a row and the name keeps
    // its length.
    EXPECT_EQ(sheetName(path), QStringLiteral("应收_应付_汇总__2026_"));
}

TEST_F(GridToExcelTest, AFolderThatCannotBeWrittenGivesFalse)
{
    EXPECT_FALSE(GridToExcel(&view, QStringLiteral("表"), file(QStringLiteral("no/such/dir/x.xlsx"))));
}

} // namespace
