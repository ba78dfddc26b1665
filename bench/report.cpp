// Renders a 10,000-row report to PDF through the report engine (layout once, then painting)
// and the same texts painted straight with QPainter, and prints pages per second of both
// and the ratio of our time over the plain painting's.
#include "platform/db/DataSet.h"
#include "platform/report/Output.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

// The engine pass runs first because the plain pass takes its page count, page size and text items
// from the laid-out document.
int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the default has to be set
    // before it; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;

    db::DataSet lines;
    lines.CreateDataSet({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                         QStringLiteral("单价"), QStringLiteral("金额")});
    // Quantities cycle from 1 to 17 and the amount is quantity times 12.5: row 20 gets 20 % 17 + 1
    // = 4 and 50.0.
    for (int i = 0; i < rows; ++i)
        lines.AppendRecord({QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')),
                            QStringLiteral("货品名称%1").arg(i), double(i % 17 + 1), 12.5, (i % 17 + 1) * 12.5});
    report::DataSetSource src(lines);
    report::Inputs in;
    in.master = &src;
    in.detail = &src;
    in.variables.insert(QStringLiteral("companyname"), QStringLiteral("测试公司"));
    in.variables.insert(QStringLiteral("bbegindate"), QDateTime());
    in.variables.insert(QStringLiteral("benddate"), QDateTime());
    in.today = QDate::currentDate();
    const report::Template t = report::defaultTemplate(QStringLiteral("销售出货明细"), {QStringLiteral("[CompanyName]")});

    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto doc = report::layout(t, in, &error);
    // Read without stopping the timer, so this is layout alone while ourSec below covers layout
    // and PDF writing.
    const qint64 layoutMs = timer.elapsed();
    // A null document short-circuits the test, so writePdf never dereferences it.
    if (!doc || !report::writePdf(*doc, dir.filePath(QStringLiteral("engine.pdf")), &error)) {
        std::fprintf(stderr, "report failed: %s\n", qPrintable(error));
        return 1;
    }
    const double ourSec = timer.nsecsElapsed() / 1e9;
    const int pages = doc->pageCount();

    // The floor: the same cells as plain texts on the same pages, no layout, no expressions.
    timer.restart();
    {
        QPdfWriter w(dir.filePath(QStringLiteral("plain.pdf")));
        w.setResolution(600);
        w.setPageSize(QPageSize(QSizeF(doc->width, doc->height), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        p.setFont(report::reportFont(9, false));
        // Item rectangles are in millimetres, and k turns them into dots at the writer's 600 dpi:
        // 10 mm becomes about 236 dots. Change it together with setResolution.
        const double k = 600 / 25.4;
        for (int pg = 0; pg < pages; ++pg) {
            // QPdfWriter starts with its first page open; calling newPage for page 0 would leave a
            // blank sheet in front.
            if (pg > 0)
                w.newPage();
            for (const report::Item &it : *doc->page(pg))
                if (it.kind == report::Item::Text)
                    p.drawText(QRectF(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k),
                               int(it.align), it.text);
        }
    }
    // Read after the block closes, so the painter and then the writer are destroyed and finishing
    // the PDF is timed too.
    const double plainSec = timer.nsecsElapsed() / 1e9;

    std::printf("rows %d, pages %d, layout %lld ms\n", rows, pages, layoutMs);
    std::printf("engine: %.1f pages/s (%.2f s)\nplain QPainter: %.1f pages/s (%.2f s)\n", pages / ourSec, ourSec,
                pages / plainSec, plainSec);
    std::printf("ratio report-pdf none: %.2f   (%.1f ms against %.1f ms)\n", ourSec / plainSec, ourSec * 1e3,
                plainSec * 1e3);
    return 0;
}
