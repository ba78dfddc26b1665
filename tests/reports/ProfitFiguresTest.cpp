/*
 * Stores a small book of March sales and returns, runs the three profit pages over it by their own
 * button, and compares every row and footer with fixed figures. SetUp pins the masks and the
 * clock, fixture() writes the bills, march() opens a page and starts its report, and figures()
 * waits for the read to end and turns the rows into sorted text. Each page runs twice, read whole
 * and then in two parts, and must give the same figures both times. A second test looks at a page
 * while part of its rows are still unread.
 */
#include "core/report/ReportDef.h"
#include "core/system/Clock.h"
#include "platform/ui/DBGridEh.h"
#include "reports/ReportPages.h"
#include "reports/TfrmReportPage.h"
#include "tests/common/Fixtures.h"
#include "tests/reports/ReportMix.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Every figure of the three profit pages on a small book: each cell of each row as the page
// holds it, and the footers as shown. The rows come in no set order; they are compared sorted.
class ProfitFiguresTest : public BothEngines {
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp returns from that function alone, so the check below has
        // to stop this one too. The test body is then left out, but TearDown still runs.
        BothEngines::SetUp();
        if (IsSkipped())
            return;
        // Footers are compared as shown, so these masks are part of the expected text: the
        // quantity sum 1000007.08333 appears as 1000007.08, while money keeps four places.
        G.CountSet = QStringLiteral("0.00");
        G.MoneySet = QStringLiteral("0.0000");
        G.PriceSet = QStringLiteral("0.0000");
        Clock::set(QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    }
    void TearDown() override
    {
        Clock::reset();
        BothEngines::TearDown();
    }
    void fixture()
    {
        auto &c = con();
        for (const char *g : {"A1", "A2", "A3", "A4", "A5"})
            ReportMix::goods(c, QString::fromLatin1(g), 1);
        // A2 has no cost: its average price is expected as 0.0000, and the whole 14.0000 of its
        // sales counts as profit. A1 costs something else in each warehouse, so a mix-up of
        // warehouses would show.
        ReportMix::cost(c, 1, QStringLiteral("A1"), 25.1234);
        ReportMix::cost(c, 2, QStringLiteral("A1"), 7.0001);
        ReportMix::cost(c, 1, QStringLiteral("A3"), 0.0001);   // a half ten-thousandth to round
        ReportMix::cost(c, 1, QStringLiteral("A4"), 99999.9999);
        ReportMix::cost(c, 2, QStringLiteral("A5"), 3);
        // SX3 at the last second of 31 March must count and SX5 at midnight of 1 April must not,
        // so the two hold the end of the range from both sides.
        const QDateTime d(QDate(2025, 3, 3), QTime(0, 0)), last(QDate(2025, 3, 31), QTime(23, 59, 59));
        using B = ReportMix::Bill;
        // SXTH bills count as negative: K1 buys 3 x 33.3333 = 99.9999 of A1 and returns 33.3333,
        // which leaves quantity 2 and 66.6666. A5 is only returned and yields a row of -2 and
        // -100.0000. The two bills marked false must stay out of every figure.
        const std::vector<B> bills = {
            {"SXCH", "SX1", d, "K1", "张三", 1, true, {{"A1", 3, 33.3333}, {"A2", 2, 7}, {"A3", 1.5, 0.0001}}},
            {"SXCH", "SX2", d, "K2", "李四", 1, true, {{"A1", 0.33333, 3}, {"A4", 1000000, 99999.9999}}},
            {"SXCH", "SX3", last, "K1", "李四", 2, true, {{"A1", 1.25, 9.9999}, {"A1", 2, 8}}},
            {"SXCH", "SX4", d, "K1", "张三", 1, false, {{"A1", 100, 50}}},                        // a draft
            {"SXCH", "SX5", QDateTime(QDate(2025, 4, 1), QTime(0, 0)), "K1", "张三", 1, true, {{"A1", 7, 1}}},   // after
            {"SXTH", "ST1", d, "K1", "张三", 1, true, {{"A1", 1, 33.3333}}},
            {"SXTH", "ST2", d, "K3", "王五", 2, true, {{"A5", 2, 50}}},                          // only a return
            {"SXTH", "ST3", d, "K3", "王五", 2, false, {{"A5", 9, 9}}},
        };
        for (const B &b : bills)
            ReportMix::store(c, b);
        // Two names on the lines of one code: two rows, one cost.
        c.exec(QStringLiteral("UPDATE SXCH_2 SET SpName = '旧名称' WHERE BillCode = 'SX3' AND SH = 2"));
    }
    // The page shown, after 生成报表 over March.
    static std::unique_ptr<TfrmReportPage> march(const char *cls)
    {
        // The page goes back to the caller with its report just started. No events are run after
        // the click, so a caller can still meet it in the middle of its read.
        auto page = std::make_unique<TfrmReportPage>(ReportPages::byClass(QString::fromLatin1(cls)));
        page->resize(1400, 800);
        page->show();
        page->dDate1->setDate(QDate(2025, 3, 1));
        page->dDate2->setDate(QDate(2025, 3, 31));
        page->btnCount->click();
        return page;
    }
    // The page's rows after 生成报表 over March, each a line of "field=value" in the grid's
    // columns, sorted; then the footer line.
    QStringList figures(const char *cls)
    {
        std::unique_ptr<TfrmReportPage> shown = march(cls);
        TfrmReportPage &page = *shown;
        db::DataSet &ds = *page.dataSet();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }));
        // Lets the page react to the end of the read, so that the footer is filled before it is
        // collected below.
        QCoreApplication::processEvents();
        // The :cutFirst parameter in the statement marks a read in two parts. The first test
        // checks this flag, to be sure that both ways of reading were really taken.
        lastInParts = ds.commandText().contains(QLatin1String(":cutFirst"));
        QStringList rows;
        const auto &cols = page.DBGrid->columns();
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList cells;
            // Cells follow the grid's column list and carry their field names, so the expected
            // text also fixes which columns there are and in what order.
            for (const DBGridColumn &col : cols) {
                const QVariant v = ds.Value(r, col.FieldName);
                QString text = v.toString();
                // Quantities are sums of doubles whose last bits depend on the order of adding; 15
                // digits drop that noise and still tell 2.33333 from 2.3333. Other columns with a
                // mask are printed as Money in full, not through the mask, which could hide a
                // difference.
                if (col.FieldName.startsWith(QLatin1String("SXSumQty")))
                    text = QString::number(v.toDouble(), 'g', 15);   // beyond any mask, short of summing order's noise
                else if (!col.DisplayFormat.isEmpty())
                    text = db::Money::fromVariant(v).toString();
                cells << col.FieldName + QLatin1Char('=') + text;
            }
            rows << cells.join(QLatin1Char(' '));
        }
        // Kept before the sort, so that a caller can compare the order in which the rows arrived.
        lastOrder = rows;
        rows.sort();
        QStringList footer;
        for (int c = 0; c < int(cols.size()); ++c)
            footer << page.DBGrid->footerText(c);
        rows << QStringLiteral("footer: ") + footer.join(QLatin1Char('|'));
        page.close();
        return rows;
    }
    QStringList lastOrder;     // the last figures' rows as read
    bool lastInParts = false;  // ... and whether they were read in two parts
};

TEST_P(ProfitFiguresTest, EveryCellAndFooterToTheLastPlace)
{
    fixture();
    // Profit is the amount less quantity x cost, with the quantity taken at four places: for A1 in
    // warehouse 1, 2.3333 x 25.1234 = 58.6204 and 67.6665 - 58.6204 = 9.0461, where the full
    // 2.33333 would give 9.0453. By customer or by handler the same sales split into 16.4198 and
    // -7.3737, which again add up to 9.0461, and so the three footers agree.
    const struct {
        const char *cls;
        QStringList rows;
    } pages[] = {
        {"TfrmCountSpCos",
         {u("CKID=1 SpCode=A1 SpName=货品A1 SpKg=规格 Spdw=个 SXSumQty=2.33333 SXSumMoney=67.6665 AvgPrice=25.1234 SpLr=9.0461"),
          u("CKID=1 SpCode=A2 SpName=货品A2 SpKg=规格 Spdw=个 SXSumQty=2 SXSumMoney=14.0000 AvgPrice=0.0000 SpLr=14.0000"),
          u("CKID=1 SpCode=A3 SpName=货品A3 SpKg=规格 Spdw=个 SXSumQty=1.5 SXSumMoney=0.0002 AvgPrice=0.0001 SpLr=0.0000"),
          u("CKID=1 SpCode=A4 SpName=货品A4 SpKg=规格 Spdw=个 SXSumQty=1000000 SXSumMoney=99999999900.0000 AvgPrice=99999.9999 SpLr=0.0000"),
          u("CKID=2 SpCode=A1 SpName=旧名称 SpKg=规格 Spdw=个 SXSumQty=2 SXSumMoney=16.0000 AvgPrice=7.0001 SpLr=1.9998"),
          u("CKID=2 SpCode=A1 SpName=货品A1 SpKg=规格 Spdw=个 SXSumQty=1.25 SXSumMoney=12.4999 AvgPrice=7.0001 SpLr=3.7498"),
          u("CKID=2 SpCode=A5 SpName=货品A5 SpKg=规格 Spdw=个 SXSumQty=-2 SXSumMoney=-100.0000 AvgPrice=3.0000 SpLr=-94.0000"),
          u("footer: 合计|||||1000007.08|99999999910.1666||-65.2043")}},
        {"TfrmCountCustomCos",
         {u("CusCode=K1 CusName=单位K1 SXSumQty=1.25 SXSumMoney=12.4999 SPLR=3.7498 AVGPrice=7.0001 CKID=2 SpCode=A1 SpName=货品A1 SpKG=规格 SpDW=个"),
          u("CusCode=K1 CusName=单位K1 SXSumQty=1.5 SXSumMoney=0.0002 SPLR=0.0000 AVGPrice=0.0001 CKID=1 SpCode=A3 SpName=货品A3 SpKG=规格 SpDW=个"),
          u("CusCode=K1 CusName=单位K1 SXSumQty=2 SXSumMoney=14.0000 SPLR=14.0000 AVGPrice=0.0000 CKID=1 SpCode=A2 SpName=货品A2 SpKG=规格 SpDW=个"),
          u("CusCode=K1 CusName=单位K1 SXSumQty=2 SXSumMoney=16.0000 SPLR=1.9998 AVGPrice=7.0001 CKID=2 SpCode=A1 SpName=旧名称 SpKG=规格 SpDW=个"),
          u("CusCode=K1 CusName=单位K1 SXSumQty=2 SXSumMoney=66.6666 SPLR=16.4198 AVGPrice=25.1234 CKID=1 SpCode=A1 SpName=货品A1 SpKG=规格 SpDW=个"),
          u("CusCode=K2 CusName=单位K2 SXSumQty=0.33333 SXSumMoney=0.9999 SPLR=-7.3737 AVGPrice=25.1234 CKID=1 SpCode=A1 SpName=货品A1 SpKG=规格 SpDW=个"),
          u("CusCode=K2 CusName=单位K2 SXSumQty=1000000 SXSumMoney=99999999900.0000 SPLR=0.0000 AVGPrice=99999.9999 CKID=1 SpCode=A4 SpName=货品A4 SpKG=规格 SpDW=个"),
          u("CusCode=K3 CusName=单位K3 SXSumQty=-2 SXSumMoney=-100.0000 SPLR=-94.0000 AVGPrice=3.0000 CKID=2 SpCode=A5 SpName=货品A5 SpKG=规格 SpDW=个"),
          u("footer: 合计||1000007.08|99999999910.1666|-65.2043||||||")}},
        {"TfrmCountEmpCos",
         {u("EmpName=张三 SpCode=A1 SpName=货品A1 SpKg=规格 SpDW=个 CKID=1 SXSumQty=2 SXSumMoney=66.6666 AVGPrice=25.1234 SpLR=16.4198"),
          u("EmpName=张三 SpCode=A2 SpName=货品A2 SpKg=规格 SpDW=个 CKID=1 SXSumQty=2 SXSumMoney=14.0000 AVGPrice=0.0000 SpLR=14.0000"),
          u("EmpName=张三 SpCode=A3 SpName=货品A3 SpKg=规格 SpDW=个 CKID=1 SXSumQty=1.5 SXSumMoney=0.0002 AVGPrice=0.0001 SpLR=0.0000"),
          u("EmpName=李四 SpCode=A1 SpName=旧名称 SpKg=规格 SpDW=个 CKID=2 SXSumQty=2 SXSumMoney=16.0000 AVGPrice=7.0001 SpLR=1.9998"),
          u("EmpName=李四 SpCode=A1 SpName=货品A1 SpKg=规格 SpDW=个 CKID=1 SXSumQty=0.33333 SXSumMoney=0.9999 AVGPrice=25.1234 SpLR=-7.3737"),
          u("EmpName=李四 SpCode=A1 SpName=货品A1 SpKg=规格 SpDW=个 CKID=2 SXSumQty=1.25 SXSumMoney=12.4999 AVGPrice=7.0001 SpLR=3.7498"),
          u("EmpName=李四 SpCode=A4 SpName=货品A4 SpKg=规格 SpDW=个 CKID=1 SXSumQty=1000000 SXSumMoney=99999999900.0000 AVGPrice=99999.9999 SpLR=0.0000"),
          u("EmpName=王五 SpCode=A5 SpName=货品A5 SpKg=规格 SpDW=个 CKID=2 SXSumQty=-2 SXSumMoney=-100.0000 AVGPrice=3.0000 SpLR=-94.0000"),
          u("footer: 合计||||||1000007.08|99999999910.1666||-65.2043")}},
    };
    for (const auto &p : pages) {
        EXPECT_EQ(figures(p.cls).join(QLatin1Char('\n')).toStdString(), p.rows.join(QLatin1Char('\n')).toStdString()) << p.cls;
        EXPECT_FALSE(lastInParts) << p.cls;
        // Copied now, because the next figures() call overwrites lastOrder.
        const QStringList whole = lastOrder;
        // A first screen of one bill: the first key's first value is read apart from the rest,
        // the same rows (on SQLite in the same order) and the same footer.
        const SmallFirstScreen oneBill(1);
        // oneBill lives to the end of the loop body, so the next page begins with a report read
        // whole again, as the lastInParts check above demands.
        EXPECT_EQ(figures(p.cls).join(QLatin1Char('\n')).toStdString(), p.rows.join(QLatin1Char('\n')).toStdString())
            << p.cls << " in parts";
        EXPECT_TRUE(lastInParts) << p.cls;
        if (con().engine() == db::Engine::SQLite)
            EXPECT_EQ(lastOrder, whole) << p.cls;
    }
}

// The first screen shows with its costs and profits while the rest is still to be read; the
// footer sums once every row is in.
TEST_P(ProfitFiguresTest, TheFirstScreenShowsBeforeTheRestIsRead)
{
    fixture();
    const SmallFirstScreen firstScreen(2);
    std::unique_ptr<TfrmReportPage> shown = march("TfrmCountSpCos");
    TfrmReportPage &page = *shown;
    db::DataSet &ds = *page.dataSet();
    // Paints at once without running the event loop, so the grid draws its first screen while the
    // read is still open.
    page.DBGrid->viewport()->repaint();
    ASSERT_TRUE(ds.Reading());
    EXPECT_EQ(ds.LoadedCount(), 2);
    const int profit = page.DBGrid->columnIndex(QStringLiteral("SpLr"));
    // A sum over two of the seven rows would pass for the total, so the footer has to stay empty
    // until the end.
    EXPECT_TRUE(page.DBGrid->footerText(profit).isEmpty());
    for (int r = 0; r < 2; ++r) {
        const db::Money m = db::Money::fromVariant(ds.Value(r, QStringLiteral("SXSumMoney")));
        const db::Money p = db::Money::fromVariant(ds.Value(r, QStringLiteral("AvgPrice")));
        EXPECT_EQ(db::Money::fromVariant(ds.Value(r, QStringLiteral("SpLr"))),
                  report::profitOf(m, ds.Value(r, QStringLiteral("SXSumQty")).toDouble(), p));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }));
    QCoreApplication::processEvents();
    // The same seven rows and the same profit sum that the first test expects of this page.
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(page.DBGrid->footerText(profit), QStringLiteral("-65.2043"));
}

INSTANTIATE_BOTH_ENGINES(ProfitFiguresTest);

} // namespace
