// A bill list page opened offscreen on a month of 100,000 bills: time to its first painted
// rows against the same page over no bills plus the raw query reading the rows the page read
// before painting, on SQLite and (when VARNEL_PG_* name a server) on PostgreSQL. Prints
// "ratio billlist ENGINE: R" with the times.
//   bench_billlist [bills]
#include "bench/WidgetBench.h"
#include "core/bill/TfrmBaseDataLeftManager.h"
#include "core/data/BillSchema.h"
#include "core/system/Clock.h"

namespace {

const QDate Day(2024, 3, 15);

void declareList()
{
    Schema::Catalog &cat = Schema::catalog();
    Schema::Builder h = BillSchema::declareBillHeader(cat, QStringLiteral("BLBILL"), QStringLiteral("BLMan"));
    BillSchema::addText(h, QStringLiteral("BLNote"), 255);
    BillSchema::declareBillLines(cat, QStringLiteral("BLBILL"));
}

class ListPage : public TfrmBaseDataLeftManager {
public:
    explicit ListPage(db::DataSet &ds)
    {
        setObjectName(QStringLiteral("frmBLBILL"));
        BillDef d;
        d.table = QStringLiteral("BLBILL");
        d.prefix = QStringLiteral("BL.");
        d.handlerColumn = QStringLiteral("BLMan");
        d.remarkColumn = QStringLiteral("BLNote");
        d.caption = QStringLiteral("单据列表");
        d.dataSet = &ds;
        d.listColumns = {{QStringLiteral("BillCode"), QStringLiteral("单据编号"), 130},
                         {QStringLiteral("dDate"), QStringLiteral("业务日期"), 90},
                         {QStringLiteral("BLMan"), QStringLiteral("经手人"), 70},
                         {QStringLiteral("BillMoney"), QStringLiteral("单据金额"), 80},
                         {QStringLiteral("BLNote"), QStringLiteral("摘要说明"), 120},
                         {QStringLiteral("IsSH"), QStringLiteral("审核状态"), 60}};
        d.sumTitles = QStringLiteral("单据金额");
        setBill(d);
    }
};

void fill(db::Connection &c, int bills)
{
    db::Transaction t(c);
    db::Query q(c, QStringLiteral("INSERT INTO BLBILL (BillCode, dDate, BLMan, BillMoney, BLNote, IsSH) "
                                  "VALUES (:c, :d, :m, :a, :n, :s)"));
    for (int i = 0; i < bills; ++i)
        q.bind(QStringLiteral(":c"), QStringLiteral("BL.20240315.%1").arg(i, 6, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":d"), QDateTime(Day.addDays(i % 15 - 7), QTime()))
            .bind(QStringLiteral(":m"), QStringLiteral("张三"))
            .bind(QStringLiteral(":a"), db::Money::fromRaw(123450 + i).toVariant())
            .bind(QStringLiteral(":n"), QStringLiteral("摘要说明文字"))
            .bind(QStringLiteral(":s"), i % 3 == 0)
            .exec();
    t.commit();
}

// The list page opened to its first painted rows; `loaded` is what it read before painting.
double firstPaint(db::Connection &c, int *loaded)
{
    db::DataSet ds(&c);
    ds.setDesignText(QStringLiteral("SELECT * FROM BLBILL"));
    QElapsedTimer t;
    t.start();
    // A list page deletes itself once closed.
    auto *page = new ListPage(ds);
    page->resize(1200, 800);
    page->show();
    page->DBGridMain->viewport()->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    *loaded = ds.LoadedCount();
    page->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

double bestPaint(db::Connection &c, int *loaded)
{
    return 1e3 * best(3, [&] { return firstPaint(c, loaded) / 1e3; });
}

void run(const char *engine, db::Connection &c, int bills)
{
    // The page's own cost, over no bills, measured once.
    int loaded = 0;
    const double windowMs = bestPaint(c, &loaded);
    fill(c, bills);
    const double ours = bestPaint(c, &loaded);
    // The floor: the month's rows the page read before painting, by its own statement.
    const double raw = rawRows(c, QStringLiteral("SELECT * FROM BLBILL WHERE dDate >= :a AND dDate < :b ORDER BY BillCode"),
                               {{":a", QDateTime(QDate(2024, 3, 1), QTime())}, {":b", QDateTime(QDate(2024, 4, 1), QTime())}},
                               loaded);
    std::printf("%-10s list page of %d bills, first rows painted: %.1f ms\n", engine, bills, ours);
    printWindowRatio("billlist", engine, ours, windowMs, loaded, raw);
}

} // namespace

int main(int argc, char **argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 100000;
    G.LoginUserName = QStringLiteral("系统管理员");
    Clock::set(QDateTime(Day, QTime(9, 0)));
    return runWidgetBench(argc, argv, QStringLiteral("varnel_bench_billlist"),
                          [&](const char *engine, Tdm &module) { run(engine, module.ADOCon, bills); }, declareList);
}
