// A bill list page opened offscreen on a month of 100,000 bills: time to its first painted
// rows against the raw query reading the same rows, on SQLite and (when VARNEL_PG_* name a
// server) on PostgreSQL. Prints "ratio billlist ENGINE: R".
//   bench_billlist [bills]
#include "bench/BenchServer.h"
#include "core/bill/TfrmBaseDataLeftManager.h"
#include "core/data/BillSchema.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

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

// The floor: the month's rows read by one statement on the engine, nothing kept.
double rawRead(db::Connection &c)
{
    QElapsedTimer t;
    t.start();
    db::Query q(c, QStringLiteral("SELECT * FROM BLBILL WHERE dDate >= :a AND dDate < :b ORDER BY BillCode"));
    q.bind(":a", QDateTime(QDate(2024, 3, 1), QTime())).bind(":b", QDateTime(QDate(2024, 4, 1), QTime())).exec();
    int n = 0;
    while (q.next())
        for (int f = 0; f < 8; ++f)
            n += q.isNull(f) ? 0 : 1;
    volatile int keep = n;
    (void)keep;
    return t.nsecsElapsed() / 1e9;
}

double firstPaint(db::Connection &c)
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
    const double s = t.nsecsElapsed() / 1e9;
    page->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return s;
}

void run(const char *engine, db::Connection &c, int bills)
{
    dm->ADOCon.close();
    dm->ADOCon.open(c.params());
    fill(dm->ADOCon, bills);
    double best = 1e9, bestRaw = 1e9;
    for (int round = 0; round < 3; ++round) {
        best = std::min(best, firstPaint(dm->ADOCon));
        bestRaw = std::min(bestRaw, rawRead(dm->ADOCon));
    }
    std::printf("%-10s list page of %d bills, first rows painted: %.3f s, raw query %.3f s\n", engine, bills, best,
                bestRaw);
    std::printf("ratio billlist %s: %.2f\n", engine, best / bestRaw);
    dm->ADOCon.close();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installSystemDialogs();
    const int bills = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    G.AppDir = dir.path() + QLatin1Char('/');
    QDir().mkpath(G.AppDir + QStringLiteral("GridDB"));
    G.LoginUserName = QStringLiteral("系统管理员");
    Clock::set(QDateTime(Day, QTime(9, 0)));
    declareAccountSetSchema();
    declareList();

    Tdm module;
    dm = &module;
    const QString file = G.AppDir + QStringLiteral("bench.MDB");
    Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
    {
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        run("SQLite", c, bills);
    }
    return onBenchServer(QStringLiteral("varnel_bench_billlist"),
                         [&](db::Connection &c) { run("PostgreSQL", c, bills); });
}
