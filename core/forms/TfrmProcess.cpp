/*
 * Builds a small frameless notice with one centred line of text and can centre it on the primary
 * screen.
 */
#include "core/forms/TfrmProcess.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TfrmProcess::TfrmProcess(QWidget *parent) : TfrmBase(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("下载数据"));
    setEnterAsTab(false);
    setFixedSize(522, 44);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 522, 44);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 208));
    Panel1->setPalette(pal);

    Label1 = new QLabel(QStringLiteral("正在获取数据...请稍后！"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A height of 18 at top 13 centres the label in the 44 high panel.
    Label1->setGeometry(0, 13, 522, 18);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("font-family: Tahoma; font-size: 13px; color: grey;"));
}

void TfrmProcess::centreOnDesktop()
{
    // The available area leaves out taskbars. For 1920 by 1040 at the origin the centre is (959,
    // 519), so the window goes to (698, 497). Without a screen it stays where it is.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
