// Customer prices: a category save of 5,000 goods for 50 partners and a customer save of
// 20,000 goods, each against plain inserts of the same rows in one transaction; opening the
// price page over 20,000 goods against a plain select of them. SQLite, and PostgreSQL when
// VARNEL_PG_* name a server.
#include "bench/WidgetBench.h"
#include "basicdata/CustomPrices.h"
#include "basicdata/TfrmCustomPrice.h"
#include "platform/ui/DBGridEh.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

double msOf(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

void ratio(const char *name, const char *engine, double ours, double floor)
{
    std::printf("ratio %s %s: %.2f   (%.1f ms against %.1f ms)\n", name, engine, floor > 0 ? ours / floor : 0.0, ours,
                floor);
    std::fflush(stdout);
}

void fillGoods(db::Connection &c, int goods)
{
    c.exec(QStringLiteral("DELETE FROM ZlSpInfo"));
    db::Transaction t(c);
    db::Query q(c, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpPrice, SpOutPrice) VALUES (:c, :n, :k, 3, :p)"));
    for (int i = 0; i < goods; ++i)
        q.bind(QStringLiteral(":c"), QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":n"), QStringLiteral("商品名称%1").arg(i))
            .bind(QStringLiteral(":k"), QStringLiteral("规格%1").arg(i % 40))
            .bind(QStringLiteral(":p"), db::Money::fromRaw(10000 + i).toVariant())
            .exec();
    t.commit();
}

// The raw floor: the same rows inserted into an empty copy of the table in one transaction.
double plainInserts(db::Connection &c, const std::vector<QString> &cus, const db::DataSet &grid)
{
    c.exec(QStringLiteral("DELETE FROM CustomPrice"));
    const double ms = msOf([&] {
        db::Transaction t(c);
        db::Query q(c, QStringLiteral("INSERT INTO CustomPrice (CusCode, SpCode, SpCusPrice) VALUES (:c, :s, :p)"));
        for (const QString &code : cus)
            for (const QVariantList &row : grid.Rows())
                q.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":s"), row[0].toString())
                    .bind(QStringLiteral(":p"), db::Money::fromVariant(row[5])).exec();
        t.commit();
    });
    c.exec(QStringLiteral("DELETE FROM CustomPrice"));
    return ms;
}

void run(const char *engine, Tdm &module)
{
    db::Connection &c = module.ADOCon;
    // Category save: 5,000 goods, 50 partners in the category.
    fillGoods(c, 5000);
    c.exec(QStringLiteral("INSERT INTO ZlCustomClass (ParentID, ClassName) VALUES (0, 'bench')"));
    const int cls = c.scalar(QStringLiteral("SELECT MAX(MainID) FROM ZlCustomClass")).toInt();
    std::vector<QString> partners;
    for (int i = 0; i < 50; ++i) {
        partners.push_back(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
        c.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, ClassID) VALUES (:c, :n, :k)"),
               {{QStringLiteral(":c"), partners.back()}, {QStringLiteral(":n"), partners.back()}, {QStringLiteral(":k"), cls}});
    }
    db::DataSet &grid = module.cdsCustomPrice;
    CustomPrices::loadClass(c, grid, cls);
    const double floorClass = plainInserts(c, partners, grid);
    // Plain inserts of the category rows too, so both sides write the same rows.
    const double floorClassRows = msOf([&] {
        db::Transaction t(c);
        db::Query q(c, QStringLiteral("INSERT INTO ClassPrice (ClassID, SpCode, SpClassPrice) VALUES (:k, :s, :p)"));
        for (const QVariantList &row : grid.Rows())
            q.bind(QStringLiteral(":k"), cls).bind(QStringLiteral(":s"), row[0].toString())
                .bind(QStringLiteral(":p"), db::Money::fromVariant(row[5])).exec();
        t.commit();
    });
    c.exec(QStringLiteral("DELETE FROM ClassPrice"));
    const double ours = msOf([&] { CustomPrices::saveClass(c, grid, cls); });
    ratio("category-save-5000x50", engine, ours, floorClass + floorClassRows);

    // Customer save: 20,000 goods.
    c.exec(QStringLiteral("DELETE FROM CustomPrice"));
    c.exec(QStringLiteral("DELETE FROM ClassPrice"));
    fillGoods(c, 20000);
    CustomPrices::loadCustomer(c, grid, partners[0]);
    const double floorCus = plainInserts(c, {partners[0]}, grid);
    ratio("customer-save-20000", engine, msOf([&] { CustomPrices::saveCustomer(c, grid, partners[0]); }), floorCus);

    // Opening the page: the tree, the grid of every goods item, painted.
    const double floorSelect = msOf([&] {
        db::Query q(c, QStringLiteral("SELECT SpCode, SpName, SpKg, SpPrice, SpOutPrice FROM ZlSpInfo ORDER BY SpCode ASC"));
        q.exec();
        int n = 0;
        while (q.next())
            n += q.value(0).isValid();
        if (n != 20000)
            std::fprintf(stderr, "unexpected goods count %d\n", n);
    });
    TfrmCustomPrice *page = nullptr;
    const double open = msOf([&] {
        page = new TfrmCustomPrice;
        page->resize(1200, 800);
        page->show();
        page->DBGridEh1->viewport()->repaint();
    });
    ratio("open-price-page-20000", engine, open, floorSelect);
    page->close();
    delete page;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBench(argc, argv, QStringLiteral("varnel_bench_prices"), run);
}
