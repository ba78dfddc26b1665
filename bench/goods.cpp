// The goods page over 100,000 goods with stock rows, on SQLite and (with VARNEL_PG_* set) on
// PostgreSQL: the page opened to its first painted rows, and a pinyin search typed a key at a
// time, each against the raw query (same SQL and values through db::Query) on the same data.
#include "basicdata/TfrmZlSp.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "shell/AllTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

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

// The raw floor: the page's own select with its values, every row read.
qint64 rawNs(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    QElapsedTimer t;
    t.start();
    db::Query q(c, sql);
    q.binds(binds);
    q.exec();
    const int n = q.fieldCount();
    while (q.next())
        for (int i = 0; i < n; ++i)
            (void)q.value(i);
    return t.nsecsElapsed();
}

db::Binds bindsOf(const db::DataSet &ds, const QString &sql, const QString &key)
{
    db::Binds b;
    if (sql.contains(QLatin1String(":key")))
        b.emplace_back(QStringLiteral(":key"), QStringLiteral("%") + key + QStringLiteral("%"));
    (void)ds;
    return b;
}

void measure(Tdm &module, const char *engine)
{
    const int repeats = 5;
    qint64 pageNs = 0, pageRaw = 0;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        auto *page = new TfrmZlSp;
        page->resize(1200, 800);
        page->show();
        page->DBGrid->viewport()->repaint();
        pageNs += t.nsecsElapsed();
        pageRaw += rawNs(module.ADOCon, module.dsQrySp.commandText(), {});
        page->close();
        delete page;
        QCoreApplication::processEvents();
    }
    std::printf("ratio goods-page-open %s: %.2f\n", engine, double(pageNs) / double(pageRaw));

    auto *page = new TfrmZlSp;
    page->resize(1200, 800);
    page->show();
    QCoreApplication::processEvents();
    page->cbbField->showPopup();
    page->cbbField->hidePopup();
    page->cbbField->setCurrentIndex(page->cbbField->findText(QStringLiteral("拼音简码")));
    qint64 searchNs = 0, searchRaw = 0;
    for (int r = 0; r < repeats; ++r) {
        page->edtKey->clear();
        for (const char *typed : {"Z", "ZG", "ZGR"}) {
            QElapsedTimer t;
            t.start();
            page->edtKey->setText(QString::fromLatin1(typed));
            page->btnSearch->click();
            page->DBGrid->viewport()->repaint();
            searchNs += t.nsecsElapsed();
            const QString sql = module.dsQrySp.commandText();
            searchRaw += rawNs(module.ADOCon, sql, bindsOf(module.dsQrySp, sql, QString::fromLatin1(typed)));
        }
    }
    std::printf("ratio goods-pinyin-search %s: %.2f\n", engine, double(searchNs) / double(searchRaw));
    page->close();
    delete page;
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

    Tdm module;
    dm = &module;
    const QString file = G.AppDir + QStringLiteral("bench.MDB");
    Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
    db::ConnectParams local;
    local.file = file;
    module.ADOCon.open(local);
    fill(module.ADOCon, rows);
    measure(module, "SQLite");
    module.ADOCon.close();

    if (!qgetenv("VARNEL_PG_PORT").isEmpty()) {
        db::ConnectParams server;
        server.engine = db::Engine::PostgreSQL;
        server.host = QString::fromLocal8Bit(qgetenv("VARNEL_PG_HOST"));
        if (server.host.isEmpty())
            server.host = QStringLiteral("127.0.0.1");
        server.port = qgetenv("VARNEL_PG_PORT").toInt();
        server.user = QString::fromLocal8Bit(qgetenv("VARNEL_PG_USER"));
        server.password = QString::fromLocal8Bit(qgetenv("VARNEL_PG_PASSWORD"));
        server.database = QStringLiteral("postgres");
        const QString name = QStringLiteral("bench_goods_%1").arg(QCoreApplication::applicationPid());
        {
            db::Connection admin;
            admin.open(server);
            admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        }
        server.database = name;
        module.ADOCon.open(server);
        Schema::create(module.ADOCon, Schema::Scope::AccountSet);
        fill(module.ADOCon, rows);
        measure(module, "PostgreSQL");
        module.ADOCon.close();
        server.database = QStringLiteral("postgres");
        db::Connection admin;
        admin.open(server);
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    }
    return 0;
}
