// The goods picker over 100,000 active goods (and some inactive) in a category tree, offscreen,
// on SQLite and, when VARNEL_PG_* name a server, on PostgreSQL: opening to the first painted
// rows, a pinyin code of one, two and four letters typed with Enter, a click on a category
// with many descendants. Each is printed as a ratio over the raw floor: the same bound
// statement with every row read by a bare statement on the same data.
#include "bench/BenchServer.h"
#include "basicdata/TfrmSelectSp.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/ClassTree.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Globals.h"
#include "shell/AllTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <cstdio>
#include <functional>

namespace {

const int Rounds = 3;

long vmRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Best of a few rounds, in milliseconds.
double best(const std::function<void()> &fn)
{
    double ms = 1e18;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ms = std::min(ms, t.nsecsElapsed() / 1e6);
    }
    return ms;
}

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

// The raw floor: the picker's statement as it stands, bound alike, every value read.
double rawRead(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    return best([&] {
        db::Query q(c, sql);
        q.binds(binds);
        q.exec();
        const int n = q.fieldCount();
        long cells = 0;
        while (q.next())
            for (int k = 0; k < n; ++k)
                cells += q.value(k).isValid();
        if (cells < 0)
            std::puts("");
    });
}

void run(const char *engine, db::Connection &c, int rows)
{
    fill(c, rows);
    Tdm module;
    dm = &module;
    module.ADOCon.open(c.params());
    const long before = vmRssKb();
    const QString state = QStringLiteral("启用");

    auto paint = [](TfrmSelectSp &dlg) { dlg.gdGrid->viewport()->repaint(); };
    auto ratio = [&](const char *name, double ours, double raw) {
        std::printf("ratio %s %s: %.2f   (%.1f ms against %.1f ms, %d rows)\n", name, engine, ours / raw, ours, raw,
                    module.dsQrySelectSp.RecordCount());
    };

    double openMs = best([&] {
        module.dsQrySelectSp.Close();
        TfrmSelectSp dlg;
        dlg.resize(1200, 800);
        dlg.show();
        paint(dlg);
        dlg.reject();
    });
    const long open = vmRssKb();
    ratio("open", openMs, rawRead(module.ADOCon, module.dsQrySelectSp.commandText(), {{QStringLiteral(":state"), state}}));

    TfrmSelectSp dlg;
    dlg.resize(1200, 800);
    dlg.show();
    paint(dlg);
    for (const char *typed : {"a", "bc", "bcde"}) {
        const QString key = QString::fromLatin1(typed);
        const double ms = best([&] {
            dlg.edtSpKey->setFocus();
            QTest::keyClicks(dlg.edtSpKey, key);
            QTest::keyClick(dlg.edtSpKey, Qt::Key_Return);
            paint(dlg);
        });
        db::Binds binds{{QStringLiteral(":state"), state}};
        for (int k = 0; k < 7; ++k)
            binds.emplace_back(QStringLiteral(":k%1").arg(k), Dialect::containsPattern(key));
        const QString name = QStringLiteral("search%1").arg(key.size());
        ratio(name.toLatin1().constData(), ms, rawRead(module.ADOCon, module.dsQrySelectSp.commandText(), binds));
    }

    QTreeWidgetItem *top = dlg.trvClass->topLevelItem(0)->child(0);
    const double clickMs = best([&] {
        QTest::mouseClick(dlg.trvClass->viewport(), Qt::LeftButton, {}, dlg.trvClass->visualItemRect(top).center());
        paint(dlg);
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
    ratio("category", clickMs, rawRead(module.ADOCon, module.dsQrySelectSp.commandText(), ids));
    std::printf("memory %s: %ld kB before opening, %ld kB with the picker open (%d active goods)\n", engine, before,
                open, rows);
    dlg.reject();
    module.dsQrySelectSp.Close();
    dm = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installSystemDialogs();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    G.AppDir = dir.path() + QLatin1Char('/');
    QDir().mkpath(G.AppDir + QStringLiteral("GridDB"));
    declareAccountSetSchema();

    const QString file = G.AppDir + QStringLiteral("bench.MDB");
    Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
    {
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        run("SQLite", c, rows);
    }

    return onBenchServer(QStringLiteral("varnel_bench_pickers"),
                         [&](db::Connection &c) { run("PostgreSQL", c, rows); });
}
