// The dimming layer as a real X server without a compositor shows it: run by ctest under
// xvfb-run (skipped on other platforms).
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmMsgDialog.h"
#include "core/system/Dialogs.h"
#include "tests/core/forms/FakePageHost.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QColor screenPixel(const QPoint &global)
{
    // The root window: what the X server really shows there.
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

} // namespace

TEST(DimmingOnX, TheMainWindowStaysVisibleDimmedBehindAMessageBox)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (ctest runs it under xvfb-run)";
    installOwnMessageBox();
    FakePageHost host;
    QWidget *client = host.clientArea();
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    client->setAutoFillBackground(true);
    host.move(0, 0);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(300);
    const QPoint probe = client->mapToGlobal(QPoint(30, 30));   // far from the centred box
    const QColor before = screenPixel(probe);
    EXPECT_GT(before.value(), 230) << before.name().toStdString();

    QColor during;
    QTimer::singleShot(0, [&] {
        QTest::qWait(500);
        during = screenPixel(probe);
        if (auto *box = qobject_cast<TfrmMsgDialog *>(QApplication::activeModalWidget()))
            box->close();
    });
    ShowInfo(QStringLiteral("保存成功。"), QStringLiteral("友情提示"));
    Dialogs::setBoxPresenter({});
    ASSERT_TRUE(during.isValid());
    // Black at 80 of 255 over white: about 175 in each channel; black would be 0.
    for (int channel : {during.red(), during.green(), during.blue()}) {
        EXPECT_GT(channel, 140) << during.name().toStdString() << ": the main window went dark";
        EXPECT_LT(channel, 215) << during.name().toStdString() << ": nothing dims the main window";
    }
    QTest::qWait(100);
    EXPECT_GT(screenPixel(probe).value(), 230) << "the layer goes with the box";
}
