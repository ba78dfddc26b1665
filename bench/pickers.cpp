// The goods picker over 100,000 active goods (and some inactive) in a category tree, offscreen,
// on SQLite and, when VARNEL_PG_* name a server, on PostgreSQL: opening to the first painted
// rows, a pinyin code of one, two and four letters typed with Enter, a click on a category
// with many descendants. Each is printed as a ratio over the raw floor, the same bound
// statement reading the rows the picker read before painting, with both times; the open is
// measured against the window over no goods plus those rows.
#include "bench/WidgetBench.h"
#include "basicdata/TfrmSelectSp.h"
#include "core/data/Dialect.h"
#include "core/forms/ClassTree.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <cstdio>
#include <functional>

namespace {

const int Rounds = 3;

QString pinyin(int i)
{
    static const char letters[] = "abcdefghjklmnpqrstwxyz";
    QString s;
    unsigned v = unsigned(i) * 2654435761u;
    for (int k = 0; k < 4; ++k) {
        s += QChar(QLatin1Char(letters[v % 22])).toUpper();
        v /= 22;
    }
    return s;
}

void fill(db::Connection &c, int rows)
{
    db::Transaction t(c);
    // Ten top categories, each with ten children of ten grandchildren.
    db::Query cls(c, QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (:p, :n)"));
    auto lastId = [&] { return c.scalar(QStringLiteral("SELECT MAX(MainID) FROM ZlSpClass")).toInt(); };
    QList<int> leaves;
    for (int a = 0; a < 10; ++a) {
        cls.bind(QStringLiteral(":p"), 0).bind(QStringLiteral(":n"), QStringLiteral("类%1").arg(a)).exec();
        const int top = lastId();
        for (int b = 0; b < 10; ++b) {
            cls.bind(QStringLiteral(":p"), top).bind(QStringLiteral(":n"), QStringLiteral("类%1-%2").arg(a).arg(b)).exec();
            const int mid = lastId();
            for (int d = 0; d < 10; ++d) {
                cls.bind(QStringLiteral(":p"), mid).bind(QStringLiteral(":n"), QStringLiteral("类%1-%2-%3").arg(a).arg(b).arg(d)).exec();
                leaves << lastId();
            }
        }
    }
    db::Query q(c, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, ClassID, SpPrice, SpOutPrice, "
                                  "SpState, SpColor, SpPinPai, SpSN, IMCode) VALUES (:c, :n, :k, :d, :cls, :p, :o, :s, "
                                  ":col, :b, :sn, :im)"));
    const int inactive = rows / 50;
    for (int i = 0; i < rows + inactive; ++i) {
        q.bind(QStringLiteral(":c"), QStringLiteral("SP%1").arg(i, 7, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":n"), QStringLiteral("商品名称%1").arg(i))
            .bind(QStringLiteral(":k"), QStringLiteral("规格%1").arg(i % 300))
            .bind(QStringLiteral(":d"), QStringLiteral("个"))
            .bind(QStringLiteral(":cls"), leaves[i % leaves.size()])
            .bind(QStringLiteral(":p"), QStringLiteral("12.5"))
            .bind(QStringLiteral(":o"), QStringLiteral("15.8"))
            .bind(QStringLiteral(":s"), i < rows ? QStringLiteral("启用") : QStringLiteral("停用"))
            .bind(QStringLiteral(":col"), QStringLiteral("色%1").arg(i % 12))
            .bind(QStringLiteral(":b"), QStringLiteral("牌%1").arg(i % 40))
            .bind(QStringLiteral(":sn"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":im"), pinyin(i))
            .exec();
    }
    t.commit();
}

void paint(TfrmSelectSp &dlg) { dlg.gdGrid->viewport()->repaint(); }

// The picker opened to its first painted rows, best of a few; the window is closed untimed.
double openPicker(Tdm &module, int *loaded)
{
    return 1e3 * best(Rounds, [&] {
        module.dsQrySelectSp.Close();
        TfrmSelectSp dlg;
        const double s = seconds([&] {
            dlg.resize(1200, 800);
            dlg.show();
            paint(dlg);
        });
        *loaded = module.dsQrySelectSp.LoadedCount();
        dlg.reject();
        return s;
    });
}

void run(const char *engine, Tdm &module, int rows)
{
    db::Connection &c = module.ADOCon;
    int loaded = 0;
    // The window's own cost, over no goods, measured once.
    const double windowMs = openPicker(module, &loaded);
    fill(c, rows);
    const long before = vmRssKb();
    const QString state = QStringLiteral("启用");

    // Each ratio over the floor of the same rows read; the window's fixed cost printed beside.
    auto ratio = [&](const char *name, double ours, double raw, int read) {
        const int all = module.dsQrySelectSp.RecordCount();
        std::printf("ratio %s %s: %.2f   (%.1f ms against %.1f ms, %d rows read of %d)\n", name, engine, ours / raw, ours,
                    raw, read, all);
        std::fflush(stdout);
    };

    const double openMs = openPicker(module, &loaded);
    const long open = vmRssKb();
    const double rawOpen = rawRows(c, module.dsQrySelectSp.commandText(), {{QStringLiteral(":state"), state}}, loaded);
    std::printf("first paint %s: %.1f ms over %d goods (the window over no goods %.1f ms, the first %d rows %.1f ms)\n",
                engine, openMs, rows, windowMs, loaded, rawOpen);
    printWindowRatio("open", engine, openMs, windowMs, loaded, rawOpen);

    TfrmSelectSp dlg;
    dlg.resize(1200, 800);
    dlg.show();
    // Keys reach the search box only in the active window.
    QApplication::setActiveWindow(&dlg);
    paint(dlg);
    for (const char *typed : {"a", "bc", "bcde"}) {
        const QString key = QString::fromLatin1(typed);
        const double ms = 1e3 * best(Rounds, [&] {
            module.dsQrySelectSp.FetchAll();   // the list before is whole: nothing of it is left to drop
            dlg.edtSpKey->setFocus();
            dlg.edtSpKey->clear();
            return seconds([&] {
                QTest::keyClicks(dlg.edtSpKey, key);
                QTest::keyClick(dlg.edtSpKey, Qt::Key_Return);
                paint(dlg);
            });
        });
        db::Binds binds{{QStringLiteral(":state"), state}};
        for (int k = 0; k < 7; ++k)
            binds.emplace_back(QStringLiteral(":k%1").arg(k), Dialect::containsPattern(key));
        const QString name = QStringLiteral("search%1").arg(key.size());
        const int read = module.dsQrySelectSp.LoadedCount();
        ratio(name.toLatin1().constData(), ms, rawRows(c, module.dsQrySelectSp.commandText(), binds, read), read);
    }

    QTreeWidgetItem *top = dlg.trvClass->topLevelItem(0)->child(0);
    const double clickMs = 1e3 * best(Rounds, [&] {
        module.dsQrySelectSp.FetchAll();
        return seconds([&] {
            QTest::mouseClick(dlg.trvClass->viewport(), Qt::LeftButton, {}, dlg.trvClass->visualItemRect(top).center());
            paint(dlg);
        });
    });
    db::Binds ids{{QStringLiteral(":state"), state}};
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        TNoteRecord rec;
        if (NodeRecord(n, &rec))
            ids.emplace_back(QStringLiteral(":c%1").arg(ids.size() - 1), rec.MainKey);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    walk(top);
    const int read = module.dsQrySelectSp.LoadedCount();
    ratio("category", clickMs, rawRows(c, module.dsQrySelectSp.commandText(), ids, read), read);
    std::printf("memory %s: %ld kB before opening, %ld kB with the picker open (%d active goods)\n", engine, before,
                open, rows);
    dlg.reject();
    module.dsQrySelectSp.Close();
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    return runWidgetBench(argc, argv, QStringLiteral("varnel_bench_pickers"),
                          [&](const char *engine, Tdm &module) { run(engine, module, rows); });
}
