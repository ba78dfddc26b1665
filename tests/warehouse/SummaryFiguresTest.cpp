/*
 * Writes a small book of bills through the fixture, opens the summary page on it and turns the
 * grid into text, one sorted line per row and a footer line last, to compare with a list written
 * out by hand. The same page is then opened again with a first screen of one goods code, so that
 * the data arrives in two parts, and must give the same text. Bills and stock rows have to be in
 * place before the page opens, since the page reads them into the data set held by dm. Rows are
 * keyed by goods code, name and warehouse among others, so one code may fill several rows.
 */
#include "platform/ui/DBGridEh.h"
#include "tests/warehouse/StockFixture.h"
#include "warehouse/TfrmInOutSum.h"

#include <QSet>
#include <QTest>
#include <map>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Every figure of the in/out/balance summary on a small book of every stock leg: each cell of
// each row as the page holds it, and the footers as shown. Rows are compared sorted.
class SummaryFiguresTest : public StockFixture {};

TEST_P(SummaryFiguresTest, EveryCellAndFooterToTheLastPlace)
{
    // With two places the footers show rounding that the cells do not: purchases of 1000000,
    // 1.8333 and 2 add up to 1000003.8333 and the footer reads 1000003.83.
    G.CountSet = QStringLiteral("0.00");
    G.MoneySet = QStringLiteral("0.00");
    // Each table's figures scaled by its own factor; a bill type added since writes none, and its
    // columns are left out, so that these figures stay what they are.
    const std::map<QString, int> factor = {{"CKJH", 1}, {"CKTH", 2}, {"SXCH", 3},  {"SXTH", 4},  {"SPRK", 5},  {"SPCK", 6},
                                           {"KCPD", 7}, {"CKDB", 8}, {"SPZZ", 9}, {"SPCX", 10}, {"LRCH", 11}, {"TLRK", 12}};
    QSet<QString> addedColumns;
    for (const BillDef &d : BillTypes::all()) {
        if (d.stockLegs.empty())
            continue;
        if (!factor.count(d.table)) {
            // These titles are skipped in both cells and footers. A new type that shares a title
            // with one of the twelve would take that column out of the text while the expected
            // list still has it, and the comparison would fail.
            for (const StockLeg &l : d.stockLegs)
                addedColumns << l.qtyTitle << l.amountTitle;
            continue;
        }
        // A different factor for each type makes a figure that lands in the wrong column visible.
        // For CKJH (1) the first two bills give 0.3333 + 1.5 = 1.8333, for TLRK (12) they give
        // 3.9996 + 1.5 = 5.4996.
        const int n = factor.at(d.table);
        const QString a = d.table + QStringLiteral("-A"), b = d.table + QStringLiteral("-B");
        // This bill and the next lie on the first and last day of March, and both must count. They
        // share a row because code, name and warehouse agree.
        writeBill(d, a + QStringLiteral("1"), QDate(2024, 3, 1), true, QStringLiteral("G1"), 0.3333 * n, 10.0001 * n);
        writeBill(d, a + QStringLiteral("2"), QDate(2024, 3, 31), true, QStringLiteral("G1"), 1.5, 0.0001);
        // The other name gives these lines a row of their own. The amount uses all four places at
        // a size where sums must stay exact: six of them make 599999999.9994.
        writeBill(d, a + QStringLiteral("3"), QDate(2024, 3, 9), true, QStringLiteral("G1"), 1e6, 99999999.9999, QStringLiteral("别名"));
        writeBill(d, b + QStringLiteral("1"), QDate(2024, 3, 9), true, QStringLiteral("G2"), 2, 20);
        writeBill(d, b + QStringLiteral("2"), QDate(2024, 3, 9), false, QStringLiteral("G2"), 50, 50);   // a draft
        writeBill(d, b + QStringLiteral("3"), QDate(2024, 2, 29), true, QStringLiteral("G2"), 70, 70);   // before
        // G3 has audited movement in March, yet the expected list has no row for it.
        writeBill(d, b + QStringLiteral("4"), QDate(2024, 3, 9), true, QStringLiteral("G3"), 4, 4);      // no stock row
    }
    // The stock is set apart from what the bills add up to, so the period's figure and the present
    // one cannot be mixed up: 7.6662 against 1.25 for G1 in warehouse 1. Warehouses 3 and 4 have
    // stock but no movement here, and the expected list has no rows for them.
    for (int ck : {1, 2, 3, 4}) {
        setStock(ck, QStringLiteral("G1"), 1.25 * ck);
        setStock(ck, QStringLiteral("G2"), -0.5 * ck);
    }
    // One bill's texts empty, another's NULL: one row.
    con().exec(QStringLiteral("UPDATE CKJH_2 SET SpColor = '', SpKg = '' WHERE BillCode = 'CKJH-B1'"));
    con().exec(QStringLiteral("UPDATE SXCH_2 SET SpColor = NULL, SpKg = NULL WHERE BillCode = 'SXCH-B1'"));

    // Read whole, and split after the first goods code (its first part read by the code index).
    auto shown = [&] {
        // Each call builds a new page, so the second call reads afresh under the settings in force
        // by then.
        auto page = std::make_unique<TfrmInOutSum>();
        page->resize(1400, 800);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        db::DataSet &ds = dm->dsQryInOutSum;
        // An active data set may still be reading. Taking the rows before Reading() ends could
        // miss the second part of a split read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ds.Active() && !ds.Reading(); }));
        QCoreApplication::processEvents();
        QStringList rows;
        const auto &cols = page->DBGrid->columns();
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList cells;
            for (const DBGridColumn &col : cols) {
                if (addedColumns.contains(col.FieldName))
                    continue;
                const QVariant v = ds.Value(r, col.FieldName);
                QString text = v.toString();
                // Amounts go through Money and print with four places, zero as 0.0000, so a
                // difference in the last place shows although the mask has only two.
                if (col.FieldName.endsWith(QStringLiteral("金额")))
                    text = db::Money::fromVariant(v).toString();
                else if (!col.DisplayFormat.isEmpty())
                    text = QString::number(v.toDouble(), 'g', 15);   // beyond any mask, short of summing order's noise
                cells << col.FieldName + QLatin1Char('=') + text;
            }
            rows << cells.join(QLatin1Char(' '));
        }
        // Row order is not under test, but the expected list is not sorted by code, so its entries
        // must be written in this order: 别名 comes before 货品G1, then warehouse 1 before 2. The
        // footer is added afterwards to stay last.
        rows.sort();
        QStringList footer;
        for (int c = 0; c < int(cols.size()); ++c)
            if (!addedColumns.contains(cols[size_t(c)].FieldName))
                footer << page->DBGrid->footerText(c);
        rows << QStringLiteral("footer: ") + footer.join(QLatin1Char('|'));
        page->close();
        return rows.join(QLatin1Char('\n')).toStdString();
    };
    // Balance is total in less total out: for the first row 7000000 - 5000000 = 2000000. The
    // stocktake has a quantity but no amount, hence seven quantities in and only six amounts. The
    // footer of the present stock is 6.00 because G1 appears under two names and its 1.25 + 2.5
    // counts twice, less 0.5 and 1 for G2.
    const QStringList expected = {
        u("商品编码=G1 商品名称=别名 规格型号= 单位= 颜色= 仓库ID=1 采购入库数量=1000000 采购入库金额=99999999.9999 采购退货数量=1000000 采购退货金额=99999999.9999 销售出库数量=1000000 销售出库金额=99999999.9999 销售退货数量=1000000 销售退货金额=99999999.9999 其它入库数量=1000000 其它入库金额=99999999.9999 其它出库数量=1000000 其它出库金额=99999999.9999 调拨入库数量=1000000 调拨入库金额=99999999.9999 调拨出库数量=0 调拨出库金额=0.0000 盘点盈亏=1000000 入库总数量=7000000 入库总金额=599999999.9994 出库总数量=5000000 出库总金额=499999999.9995 本期库存量=2000000 现有库存量=1.25 组装入库数量=1000000 组装入库金额=99999999.9999 组装出库数量=0 组装出库金额=0.0000 拆卸入库数量=0 拆卸入库金额=0.0000 拆卸出库数量=1000000 拆卸出库金额=99999999.9999 领料出库数量=1000000 领料出库金额=99999999.9999 退料入库数量=1000000 退料入库金额=99999999.9999 退料出库数量=0 退料出库金额=0.0000 收料入库数量=0 收料入库金额=0.0000"),
        u("商品编码=G1 商品名称=别名 规格型号= 单位= 颜色= 仓库ID=2 采购入库数量=0 采购入库金额=0.0000 采购退货数量=0 采购退货金额=0.0000 销售出库数量=0 销售出库金额=0.0000 销售退货数量=0 销售退货金额=0.0000 其它入库数量=0 其它入库金额=0.0000 其它出库数量=0 其它出库金额=0.0000 调拨入库数量=0 调拨入库金额=0.0000 调拨出库数量=1000000 调拨出库金额=99999999.9999 盘点盈亏=0 入库总数量=2000000 入库总金额=199999999.9998 出库总数量=3000000 出库总金额=299999999.9997 本期库存量=-1000000 现有库存量=2.5 组装入库数量=0 组装入库金额=0.0000 组装出库数量=1000000 组装出库金额=99999999.9999 拆卸入库数量=1000000 拆卸入库金额=99999999.9999 拆卸出库数量=0 拆卸出库金额=0.0000 领料出库数量=0 领料出库金额=0.0000 退料入库数量=0 退料入库金额=0.0000 退料出库数量=1000000 退料出库金额=99999999.9999 收料入库数量=1000000 收料入库金额=99999999.9999"),
        u("商品编码=G1 商品名称=货品G1 规格型号= 单位= 颜色= 仓库ID=1 采购入库数量=1.8333 采购入库金额=10.0002 采购退货数量=2.1666 采购退货金额=20.0003 销售出库数量=2.4999 销售出库金额=30.0004 销售退货数量=2.8332 销售退货金额=40.0005 其它入库数量=3.1665 其它入库金额=50.0006 其它出库数量=3.4998 其它出库金额=60.0007 调拨入库数量=4.1664 调拨入库金额=80.0009 调拨出库数量=0 调拨出库金额=0.0000 盘点盈亏=3.8331 入库总数量=25.8318 入库总金额=390.0045 出库总数量=18.1656 出库总金额=320.0037 本期库存量=7.6662 现有库存量=1.25 组装入库数量=4.4997 组装入库金额=90.0010 组装出库数量=0 组装出库金额=0.0000 拆卸入库数量=0 拆卸入库金额=0.0000 拆卸出库数量=4.833 拆卸出库金额=100.0011 领料出库数量=5.1663 领料出库金额=110.0012 退料入库数量=5.4996 退料入库金额=120.0013 退料出库数量=0 退料出库金额=0.0000 收料入库数量=0 收料入库金额=0.0000"),
        u("商品编码=G1 商品名称=货品G1 规格型号= 单位= 颜色= 仓库ID=2 采购入库数量=0 采购入库金额=0.0000 采购退货数量=0 采购退货金额=0.0000 销售出库数量=0 销售出库金额=0.0000 销售退货数量=0 销售退货金额=0.0000 其它入库数量=0 其它入库金额=0.0000 其它出库数量=0 其它出库金额=0.0000 调拨入库数量=0 调拨入库金额=0.0000 调拨出库数量=4.1664 调拨出库金额=80.0009 盘点盈亏=0 入库总数量=9.9993 入库总金额=210.0023 出库总数量=14.1657 出库总金额=290.0032 本期库存量=-4.1664 现有库存量=2.5 组装入库数量=0 组装入库金额=0.0000 组装出库数量=4.4997 组装出库金额=90.0010 拆卸入库数量=4.833 拆卸入库金额=100.0011 拆卸出库数量=0 拆卸出库金额=0.0000 领料出库数量=0 领料出库金额=0.0000 退料入库数量=0 退料入库金额=0.0000 退料出库数量=5.4996 退料出库金额=120.0013 收料入库数量=5.1663 收料入库金额=110.0012"),
        u("商品编码=G2 商品名称=货品G2 规格型号= 单位= 颜色= 仓库ID=1 采购入库数量=2 采购入库金额=20.0000 采购退货数量=2 采购退货金额=20.0000 销售出库数量=2 销售出库金额=20.0000 销售退货数量=2 销售退货金额=20.0000 其它入库数量=2 其它入库金额=20.0000 其它出库数量=2 其它出库金额=20.0000 调拨入库数量=2 调拨入库金额=20.0000 调拨出库数量=0 调拨出库金额=0.0000 盘点盈亏=2 入库总数量=14 入库总金额=120.0000 出库总数量=10 出库总金额=100.0000 本期库存量=4 现有库存量=-0.5 组装入库数量=2 组装入库金额=20.0000 组装出库数量=0 组装出库金额=0.0000 拆卸入库数量=0 拆卸入库金额=0.0000 拆卸出库数量=2 拆卸出库金额=20.0000 领料出库数量=2 领料出库金额=20.0000 退料入库数量=2 退料入库金额=20.0000 退料出库数量=0 退料出库金额=0.0000 收料入库数量=0 收料入库金额=0.0000"),
        u("商品编码=G2 商品名称=货品G2 规格型号= 单位= 颜色= 仓库ID=2 采购入库数量=0 采购入库金额=0.0000 采购退货数量=0 采购退货金额=0.0000 销售出库数量=0 销售出库金额=0.0000 销售退货数量=0 销售退货金额=0.0000 其它入库数量=0 其它入库金额=0.0000 其它出库数量=0 其它出库金额=0.0000 调拨入库数量=0 调拨入库金额=0.0000 调拨出库数量=2 调拨出库金额=20.0000 盘点盈亏=0 入库总数量=4 入库总金额=40.0000 出库总数量=6 出库总金额=60.0000 本期库存量=-2 现有库存量=-1 组装入库数量=0 组装入库金额=0.0000 组装出库数量=2 组装出库金额=20.0000 拆卸入库数量=2 拆卸入库金额=20.0000 拆卸出库数量=0 拆卸出库金额=0.0000 领料出库数量=0 领料出库金额=0.0000 退料入库数量=0 退料入库金额=0.0000 退料出库数量=2 退料出库金额=20.0000 收料入库数量=2 收料入库金额=20.0000"),
        u("footer: 合计||||||1000003.83|100000030.00|1000004.17|100000040.00|1000004.50|100000050.00|1000004.83|100000060.00|1000005.17|100000070.00|1000005.50|100000080.00|1000006.17|100000100.00|1000006.17|100000100.00|1000005.83|9000053.83|800000760.01|8000048.33|800000770.01|1000005.50|6.00|1000006.50|100000110.00|1000006.50|100000110.00|1000006.83|100000120.00|1000006.83|100000120.00|1000007.17|100000130.00|1000007.50|100000140.00|1000007.50|100000140.00|1000007.17|100000130.00")};
    EXPECT_EQ(shown(), expected.join(QLatin1Char('\n')).toStdString());
    // Kept in a named variable so that it lives until the test ends, past the second reading.
    SmallFirstScreen oneCode(1);
    StockMovement::Filter march;
    march.first = QDate(2024, 3, 1);
    march.last = QDate(2024, 3, 31);
    // Makes sure there is a place to split before the second reading: G1's rows form the first
    // part and the rest starts at G2.
    ASSERT_EQ(StockMovement::firstScreenEnd(con(), march, 1), QStringLiteral("G2"));
    EXPECT_EQ(shown(), expected.join(QLatin1Char('\n')).toStdString());
    // Equal text alone would also come from a second reading done whole, so the command last run
    // must carry the split parameter.
    EXPECT_TRUE(dm->dsQryInOutSum.commandText().contains(QLatin1String(":splitCode"))) << "read in two parts";
}

// One expected list serves both engines, so numbers, empty texts and NULLs have to come out alike
// on each.
INSTANTIATE_BOTH_ENGINES(SummaryFiguresTest);

} // namespace
