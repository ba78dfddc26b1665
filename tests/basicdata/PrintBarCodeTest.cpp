/*
 * Tests the barcode label form end to end: goods come in through a stubbed picker, counts are
 * typed into the grid, and the report form prints to a PDF whose barcodes are read back. The
 * fixture replaces the goods picker and the printers, so neither a real picker nor a real printer
 * is involved. The form and the tests share the datasets in dm: cdsBarCode holds the list of goods
 * with their counts, and cdsPrintBarCode holds one row per label to print.
 */
#include "basicdata/TfrmPrintBarCode.h"
#include "core/forms/Pickers.h"
#include "core/forms/ReportPrinting.h"
#include "core/forms/TfrmReport.h"
#include "platform/report/Output.h"
#include "platform/ui/DBGridEh.h"
#include "tests/common/Fixtures.h"
#include "tests/common/PdfTools.h"
#include "tests/shell/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

const QString LongCode = QStringLiteral("ABCDEFGHIJKL-1234567890X");   // 24 characters

class PrintBarCode : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        QDir().mkpath(path(QStringLiteral("Reports")));
        QFile::copy(binDir() + QStringLiteral("/Reports/条码.vrep"), path(QStringLiteral("Reports/条码.vrep")));
        // Matches the one name given to PdfPrinters below, so the print goes there and its PDF
        // lands in the test's directory.
        G.Printer = QStringLiteral("P1");
        printers = std::make_unique<report::PdfPrinters>(QStringList{QStringLiteral("P1")}, m_dir.path());
        report::Printers::install(printers.get());
        ReportPrinting::install();
        // The goods picker: five goods, two without a barcode, chosen in this order.
        Pickers::setGoodsPicker([this](const Pickers::GoodsRequest &request, QWidget *) -> std::optional<QString> {
            requestedType = request.billType;
            db::DataSet &goods = dm->dsQrySelectSp;
            goods.CreateDataSet({QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
                                 QStringLiteral("SpDW"), QStringLiteral("SpPinPai"), QStringLiteral("IMCode"),
                                 QStringLiteral("SpSN"), QStringLiteral("SpColor"), QStringLiteral("SpOutPrice"),
                                 QStringLiteral("SpNote")});
            // A null sn stands for LongCode. S2 has an empty barcode and S4 only blanks, so both
            // kinds of missing barcode are covered.
            const struct { const char *code, *name, *sn; } rows[] = {
                {"S1", "一号货品", "6901234567892"}, {"S2", "二号货品", ""}, {"S3", "三号货品", "X-3"},
                {"S4", "四号货品", "  "}, {"S5", "五号的名字很长很长很长很长很长很长很长很长很长很长", nullptr}};
            for (const auto &r : rows)
                goods.AppendRecord({QString::fromLatin1(r.code), QString::fromUtf8(r.name), QStringLiteral("规格"),
                                    QStringLiteral("个"), QString(), QString(),
                                    r.sn ? QString::fromLatin1(r.sn) : LongCode, QString(), 12.5, QString()});
            DBGridEh grid;
            grid.setDataSet(&goods);
            goods.setRecNo(2);              // the confirmed row, before the selection
            // Rows are selected out of table order, as S5, S2, S1, S4, S3. Without the two lacking
            // a barcode the form should list S5, S1, S3, which tells selection order from table
            // order.
            for (int row : {4, 1, 0, 3, 2})
                grid.selectionModel()->select(grid.model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // The grid is local to this call, so the callback has to take what it needs from the
            // selection before returning.
            if (request.onChosen)
                request.onChosen(&grid);
            return QStringLiteral("S3");
        });
    }
    void TearDown() override
    {
        report::setPrintHandler(nullptr);
        // The installed pointer is to an object the fixture owns, so it is withdrawn before the
        // fixture is destroyed.
        report::Printers::install(nullptr);
        AccountSetTest::TearDown();
    }
    // Writes through the grid's model with the edit role, so the form's checks on a count apply;
    // false means the value was refused.
    bool setCount(TfrmPrintBarCode &f, int row, const QString &text)
    {
        const int col = f.DBGridEh1->columnIndex(QStringLiteral("SpPrintQty"));
        return f.DBGridEh1->model()->setData(f.DBGridEh1->model()->index(row, col), text, Qt::EditRole);
    }
    // Prints on P1; the barcodes of the PDF written.
    QStringList print(TfrmPrintBarCode &f)
    {
        const int before = printers->files.size();
        // Must be registered before the click below, which opens the report form modally and
        // returns only once that form has closed.
        onNextModal<TfrmReport>([](TfrmReport *r) { r->btnPrint->click(); });
        f.BitBtn1->click();
        // Anything but exactly one new file gives an empty list, which fails the caller's
        // comparison.
        if (printers->files.size() != before + 1)
            return {};
        // The sheet's 3 × 7 labels.
        QList<QRectF> boxes;
        // Columns are 66.0 apart and 63.5 wide, leaving gaps of 2.5, while rows touch. Row 1,
        // column 2 starts at 139.2, 53.2.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 3; ++col)
                boxes << QRectF(7.2 + col * 66.0, 15.1 + row * 38.1, 63.5, 38.1);
        QStringList codes = PdfTools::barcodesInBoxes(printers->files.last(), boxes);
        // Sorted so that callers compare which codes were printed and how often, not where they
        // sit on the sheet.
        codes.sort();
        return codes;
    }

    std::unique_ptr<report::PdfPrinters> printers;
    QString requestedType;
};

TEST_F(PrintBarCode, GoodsWithBarcodesPrintAsOftenAsCounted)
{
    TfrmPrintBarCode f;
    EXPECT_TRUE(dm->cdsBarCode.Active());
    f.BitBtn3->click();
    EXPECT_EQ(requestedType, QStringLiteral("SX"));
    EXPECT_FALSE(dm->dsQrySelectSp.Active());
    db::DataSet &list = dm->cdsBarCode;
    // Stops the test here on a wrong count, because the checks below read rows 0 to 2.
    ASSERT_EQ(list.RecordCount(), 3);
    // In the order of the selection, one label each to start with; long texts kept whole.
    EXPECT_EQ(list.Value(0, list.FieldIndex(QStringLiteral("SpSn"))).toString(), LongCode);
    EXPECT_EQ(list.Value(1, list.FieldIndex(QStringLiteral("SpCode"))).toString(), QStringLiteral("S1"));
    EXPECT_EQ(list.Value(2, list.FieldIndex(QStringLiteral("SpCode"))).toString(), QStringLiteral("S3"));
    EXPECT_EQ(list.Value(0, list.FieldIndex(QStringLiteral("SpName"))).toString().size(), 25);
    EXPECT_EQ(list.Value(0, list.FieldIndex(QStringLiteral("SpPrintQty"))).toDouble(), 1.0);

    EXPECT_FALSE(setCount(f, 0, QStringLiteral("三")));
    // Counts the print cannot make are refused with a message, the count kept.
    const struct {
        const char *count, *refusal;
    } beyond[] = {{"10000000000000000", "打印份数不能超过9999，请重新输入。"},
                  {"10000", "打印份数不能超过9999，请重新输入。"},
                  {"-10000", "打印份数不能小于-9999，请重新输入。"},
                  {"-100000000", "打印份数不能小于-9999，请重新输入。"}};
    for (const auto &b : beyond) {
        dialogs->clear();
        EXPECT_FALSE(setCount(f, 0, QString::fromLatin1(b.count))) << b.count;
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(b.refusal)}) << b.count;
        EXPECT_EQ(list.Value(0, list.FieldIndex(QStringLiteral("SpPrintQty"))).toDouble(), 1.0);
    }
    // The lower limit itself is accepted; the next line replaces it with 3.
    EXPECT_TRUE(setCount(f, 0, QStringLiteral("-9999")));
    EXPECT_TRUE(setCount(f, 0, QStringLiteral("3")));
    EXPECT_TRUE(setCount(f, 1, QStringLiteral("2.5")));
    EXPECT_TRUE(setCount(f, 2, QStringLiteral("0")));
    // Counts of 3, 2.5 and 0 give three, two and no labels: the fraction is dropped and S3 does
    // not appear.
    QStringList want{LongCode, LongCode, LongCode, QStringLiteral("6901234567892"), QStringLiteral("6901234567892")};
    want.sort();
    const QStringList first = print(f);
    EXPECT_EQ(first, want);
    EXPECT_EQ(dm->cdsPrintBarCode.RecordCount(), 5);
    // A label holds 20 characters of a text; its barcode prints whole.
    const db::DataSet &labels = dm->cdsPrintBarCode;
    EXPECT_EQ(labels.Value(0, labels.FieldIndex(QStringLiteral("SpName"))).toString(),
              list.Value(0, list.FieldIndex(QStringLiteral("SpName"))).toString().left(20));
    EXPECT_EQ(labels.Value(0, labels.FieldIndex(QStringLiteral("SpSN"))).toString(), LongCode);
    // The list stays, and a second print gives the same labels.
    EXPECT_EQ(list.RecordCount(), 3);
    // The label rows are rebuilt for each print; if they were appended, ten codes would come back
    // instead of five.
    EXPECT_EQ(print(f), want);

    // Repeats are allowed; clearing empties the list and an empty list is refused.
    f.BitBtn3->click();
    EXPECT_EQ(list.RecordCount(), 6);
    f.BitBtn4->click();
    EXPECT_EQ(list.RecordCount(), 0);
    f.BitBtn1->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有数据可打印，请点击上面的【添加货品】按钮加入需要打印的商品。")));

    f.BitBtn2->click();
    EXPECT_FALSE(dm->cdsBarCode.Active());
    EXPECT_FALSE(dm->cdsPrintBarCode.Active());
}

// One barcode is overwritten with Chinese text while the other two stay printable. The print must
// fail as a whole, with a message quoting the offending code and no PDF written.
TEST_F(PrintBarCode, CodeTheSymbologyCannotTakeIsAFailureNamingIt)
{
    TfrmPrintBarCode f;
    f.BitBtn3->click();
    db::DataSet &list = dm->cdsBarCode;
    list.setRecNo(2);
    list.Edit();
    list.setFieldValue(QStringLiteral("SpSn"), QStringLiteral("条码含中文"));
    list.Post();
    bool stayed = false;
    onNextModal<TfrmReport>([&](TfrmReport *r) {
        r->btnPrint->click();
        // Read before reject(), which hides the form whatever the print did.
        stayed = r->isVisible();
        // The form stays open after the failure, so it has to be dismissed here for the click that
        // opened it to return.
        r->reject();
    });
    f.BitBtn1->click();
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(dialogs->prompts.empty());
    EXPECT_TRUE(dialogs->prompts.back().text.contains(QStringLiteral("条码含中文"))) << dialogs->prompts.back().text.toStdString();
    EXPECT_TRUE(printers->files.isEmpty());
}

} // namespace
