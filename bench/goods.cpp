// The goods page over 100,000 goods with stock rows, on SQLite and (with VARNEL_PG_* set) on
// PostgreSQL: the page opened to its first painted rows, against the page over no goods plus
// the rows it read (same SQL and values through db::Query), and a pinyin search typed a key at
// a time against the raw query reading every row it finds.
#include "bench/WidgetBench.h"
#include "basicdata/TfrmZlSp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

void fill(db::Connection &c, int rows)
{
    db::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '商品')"));
    db::Query goods(c, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, ClassID, SpPrice, SpOutPrice, "
                                      "SpState, IMCode, SpCount) VALUES (:c, :n, 'M3', '个', 1, :p, :p, '启用', :im, 0)"));
    db::Query stock(c, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) "
                                      "VALUES (1, :c, :n, :q, :p)"));
    const char *letters = "ABCDEFGHJKLMNPQRSTWXYZ";
    for (int i = 0; i < rows; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
        QString im;
        for (int k = 0, v = i; k < 4; ++k, v /= 22)
            im += QLatin1Char(letters[v % 22]);
        goods.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":n"), QStringLiteral("商品名称%1").arg(i))
            .bind(QStringLiteral(":p"), (i % 1000) / 4.0).bind(QStringLiteral(":im"), im);
        goods.exec();
        stock.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":n"), QStringLiteral("商品名称%1").arg(i))
            .bind(QStringLiteral(":q"), double(i % 97)).bind(QStringLiteral(":p"), (i % 1000) / 4.0);
        stock.exec();
    }
    t.commit();
}

db::Binds bindsOf(const db::DataSet &ds, const QString &sql, const QString &key)
{
    db::Binds b;
    if (sql.contains(QLatin1String(":key")))
        b.emplace_back(QStringLiteral(":key"), QStringLiteral("%") + key + QStringLiteral("%"));
    (void)ds;
    return b;
}

// The page opened to its first painted rows, best of a few; the page is closed untimed.
double openPage(Tdm &module, int *loaded)
{
    return 1e3 * best(5, [&] {
        module.dsQrySp.Close();
        TfrmZlSp *page = nullptr;
        const double s = seconds([&] {
            page = new TfrmZlSp;
            page->resize(1200, 800);
            page->show();
            page->DBGrid->viewport()->repaint();
        });
        *loaded = module.dsQrySp.LoadedCount();
        page->close();
        delete page;
        QCoreApplication::processEvents();
        return s;
    });
}

void measure(Tdm &module, const char *engine, double windowMs)
{
    const int repeats = 5;
    int loaded = 0;
    const double pageMs = openPage(module, &loaded);
    printWindowRatio("goods-page-open", engine, pageMs, windowMs, loaded,
                     rawRows(module.ADOCon, module.dsQrySp.commandText(), {}, loaded));

    auto *page = new TfrmZlSp;
    page->resize(1200, 800);
    page->show();
    QCoreApplication::processEvents();
    page->cbbField->showPopup();
    page->cbbField->hidePopup();
    page->cbbField->setCurrentIndex(page->cbbField->findText(QStringLiteral("拼音简码")));
    double searchMs = 0, rawMs = 0;
    for (int r = 0; r < repeats; ++r) {
        page->edtKey->clear();
        for (const char *typed : {"Z", "ZG", "ZGR"}) {
            module.dsQrySp.FetchAll();   // nothing of the list before is left to drop
            QElapsedTimer t;
            t.start();
            page->edtKey->setText(QString::fromLatin1(typed));
            page->btnSearch->click();
            page->DBGrid->viewport()->repaint();
            searchMs += t.nsecsElapsed() / 1e6;
            // The floor reads the rows the page read before painting.
            const QString sql = module.dsQrySp.commandText();
            rawMs += rawRows(module.ADOCon, sql, bindsOf(module.dsQrySp, sql, QString::fromLatin1(typed)),
                             module.dsQrySp.LoadedCount(), 1);
        }
    }
    printRatio("goods-pinyin-search", engine, searchMs / 1e3, rawMs / 1e3);
    page->close();
    delete page;
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    return runWidgetBench(argc, argv, QStringLiteral("varnel_bench_goods"), [&](const char *engine, Tdm &module) {
        // The page's own cost, over no goods, measured once.
        int none = 0;
        const double windowMs = openPage(module, &none);
        fill(module.ADOCon, rows);
        measure(module, engine, windowMs);
    });
}
