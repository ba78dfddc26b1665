// Opens a master-data list page over 100,000 rows offscreen: time to the first painted rows
// and the memory the process then holds for the rows, beyond what the same page holds over
// no rows (the window, its fonts and the code it runs); on SQLite and (when VARNEL_PG_* name a
// server) on PostgreSQL.
#include "bench/WidgetBench.h"
#include "core/data/Dialect.h"
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

namespace {

// A list page with only the settings the benchmark needs, so the same class can be opened over the
// full table and over the empty one.
class GoodsPage : public TfrmBaseBaseInfoNotLeftManager {
public:
    GoodsPage(db::DataSet *ds, const QString &table)
    {
        setObjectName(QStringLiteral("frmBenchGoods"));
        MasterPage p;
        p.dataSet = ds;
        p.table = table;
        p.keyField = QStringLiteral("ID");
        // The order matters to run(): its titleClick(1) means the second column, Name.
        p.columns = {{QStringLiteral("Code"), QStringLiteral("编码")}, {QStringLiteral("Name"), QStringLiteral("名称")},
                     {QStringLiteral("Qty"), QStringLiteral("数量")}, {QStringLiteral("Amount"), QStringLiteral("金额")},
                     {QStringLiteral("Note"), QStringLiteral("备注")}};
        // The summed columns are named by their titles, so these words must match the titles
        // above.
        p.sumTitles = QStringLiteral("数量,金额");
        p.orderBy = QStringLiteral(" ORDER BY ID");
        setPage(p);
    }
};

void run(const char *engine, Tdm &module, int rows)
{
    const db::Engine e = module.ADOCon.engine();
    // Two tables with the same columns: TGoods gets the rows, TGoodsNone stays empty for the
    // baseline page. The column types come from Dialect, so one statement serves both engines.
    for (const char *table : {"TGoods", "TGoodsNone"})
        module.ADOCon.exec(QStringLiteral("CREATE TABLE %5 (ID %1, Code %2, Name %2, Qty %3, Amount %4, Note %2)")
                               .arg(Dialect::autoIncPrimaryKey(e), Dialect::textType(e), Dialect::floatType(e),
                                    Dialect::moneyType(e), QLatin1String(table)));
    {
        // One transaction for all the rows spares a commit per insert; the filling isn't timed.
        db::Transaction t(module.ADOCon);
        db::Query q(module.ADOCon, QStringLiteral("INSERT INTO TGoods (Code, Name, Qty, Amount, Note) "
                                                  "VALUES (:c, :n, :q, :a, :note)"));
        // Row 1234 gets code S001234, quantity 1234 % 97 = 70 and amount 234 / 4 = 58.5.
        for (int i = 0; i < rows; ++i) {
            q.bind(QStringLiteral(":c"), QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')))
                .bind(QStringLiteral(":n"), QStringLiteral("商品名称%1").arg(i))
                .bind(QStringLiteral(":q"), double(i % 97))
                .bind(QStringLiteral(":a"), (i % 1000) / 4.0)
                .bind(QStringLiteral(":note"), QStringLiteral("规格型号与备注文字"));
            q.exec();
        }
        t.commit();
    }
    // The same page over no rows first: what it holds then is the page's, not the rows'.
    qint64 coldPaint = 0;
    {
        QElapsedTimer cold;
        cold.start();
        db::DataSet none(&module.ADOCon);
        none.setDesignText(QStringLiteral("SELECT * FROM TGoodsNone"));
        auto *page = new GoodsPage(&none, QStringLiteral("TGoodsNone"));
        page->resize(1200, 800);
        page->show();
        page->DBGrid->viewport()->repaint();
        coldPaint = cold.elapsed();
        QCoreApplication::processEvents();
        // The empty page is sorted and repainted as well, so whatever memory that code takes on
        // first use is already in the baseline.
        page->DBGrid->titleClick(1);
        page->DBGrid->viewport()->repaint();
        page->close();   // deletes itself
        // Carries out the deferred deletion now, while the data set none still exists, and before
        // the baseline is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const long before = vmRssKb();

    db::DataSet ds(&module.ADOCon);
    ds.setDesignText(QStringLiteral("SELECT * FROM TGoods"));
    QElapsedTimer timer;
    timer.start();
    // Times the opening of the data set without a page, then closes it so that the page below
    // starts with its own read.
    ds.Open();
    const qint64 loadMs = timer.elapsed();
    ds.Close();
    timer.restart();
    auto *page = new GoodsPage(&ds, QStringLiteral("TGoods"));
    page->resize(1200, 800);
    page->show();
    page->DBGrid->viewport()->repaint();
    const qint64 firstPaint = timer.elapsed();
    QCoreApplication::processEvents();
    // The first paint can come before all rows are read. Waiting here makes the sort and the
    // memory figure cover the whole list.
    while (ds.Reading())
        QCoreApplication::processEvents();

    timer.restart();
    page->DBGrid->titleClick(1);
    page->DBGrid->viewport()->repaint();
    const qint64 sortMs = timer.elapsed();

    // Read while the page is still open and after the sort, so the figure includes what sorting
    // keeps.
    const long after = vmRssKb();
    std::printf("%s\nthe session's first page, over no rows, painted: %lld ms\n", engine, static_cast<long long>(coldPaint));
    // Held per row turns kB into bytes: growth of 40,000 kB over 100,000 rows is 40,960,000 /
    // 100,000 = 409 bytes, rounded down. With no rows it prints 0 instead of dividing by zero.
    std::printf("rows %d\nrows read alone: %lld ms\nfirst painted rows: %lld ms\nsort by name: %lld ms\n"
                "VmRSS with the page over no rows: %ld kB\nVmRSS with the page open: %ld kB\nheld per row: %ld bytes\n",
                ds.RecordCount(), static_cast<long long>(loadMs), static_cast<long long>(firstPaint), static_cast<long long>(sortMs), before,
                after, rows ? (after - before) * 1024 / rows : 0);
    page->close();
    QCoreApplication::processEvents();
    // The page uses ds, a local of this function, so its deletion must not be left until after the
    // return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The callback runs with the engine's name and its module, and run() creates its own tables
    // there.
    return runWidgetBench(argc, argv, QStringLiteral("varnel_bench_listpage"),
                          [&](const char *engine, Tdm &module) { run(engine, module, rows); });
}
