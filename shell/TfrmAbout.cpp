/*
 * Shows a fixed-size about box with the product name and the executable's version. The constructor
 * places everything by coordinates, and both buttons close the dialog with accept. Panel2 gets its
 * hover colours from an event filter that calls setHover().
 */
#include "shell/TfrmAbout.h"
#include "core/forms/Pictures.h"
#include "core/text/Common.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TfrmAbout::TfrmAbout(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    // Frameless means no title bar and no system close button, which is why SpeedButton1 is placed
    // in the top right corner.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(511, 306);
    setStyleSheet(QStringLiteral("TfrmAbout { background: white; border: 1px solid rgb(160,160,160); }"));
    // Has the style sheet's background and border painted for the form itself.
    setAttribute(Qt::WA_StyledBackground);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(30, 50, 140, 140);
    picture->setStyleSheet(QStringLiteral("background: rgb(47,62,81);"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(Pictures::themed(QStringLiteral("help-about")).pixmap(QSize(96, 96)));

    Label1 = new QLabel(Startup::ProductName, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(20);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setGeometry(200, 70, 280, 40);

    const QString version = GetFileVersionText(QCoreApplication::applicationFilePath());
    Label4 = new QLabel(QStringLiteral("v") + version, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(200, 120, 280, 24);

    SpeedButton1 = new QPushButton(QStringLiteral("X"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setGeometry(width() - 30, 2, 28, 24);

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    // One pixel stays free at the left, right and bottom so that the form's border remains
    // visible: in the 511 by 306 form the strip starts at (1, 255) and measures 509 by 50.
    strip->setGeometry(1, height() - 51, width() - 2, 50);
    strip->setStyleSheet(QStringLiteral("background: rgb(238,238,238);"));
    Panel2 = new QPushButton(QStringLiteral("确定"), strip);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFlat(true);
    // Measured from the strip's right edge: 509 - 110 puts the button at x 399, and its width of
    // 90 leaves a margin of 20.
    Panel2->setGeometry(strip->width() - 110, 10, 90, 30);
    Panel2->installEventFilter(this);
    // Sets the resting colours; Panel2 must exist by now because setHover() uses it without a
    // check.
    setHover(false);

    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Panel2, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::setHover(bool on)
{
    Panel2->setStyleSheet(on ? QStringLiteral("background: rgb(47,62,81); color: white; border: none;")
                             : QStringLiteral("background: white; color: rgb(73,73,73); border: none;"));
}

// Enter and Leave just change the colours. The event still goes on to the base class and is not
// swallowed here, so the button keeps its normal behaviour.
bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel2 && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        setHover(event->type() == QEvent::Enter);
    return TfrmBase::eventFilter(watched, event);
}
