/*
 * Builds a frameless message box, sizes it to its text and runs it modally. The constructor makes
 * the parts and asks for a dimming layer, ShowMessage wraps and measures the text before exec(),
 * and resizeEvent places the title bar and buttons for the final size. Buttons and keys both end
 * in answer(), which stores the result in bFlag and closes the box. Since there is no system title
 * bar, eventFilter turns mouse events on Panel1 into window moves.
 */
#include "core/forms/TfrmMsgDialog.h"
#include "core/forms/PageHost.h"
#include "core/forms/TfrmLayer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {
// Besides being the smallest box size, these two set floors for the message area in ShowMessage:
// 399 - 120 = 279 wide and 187 - 100 = 87 high.
constexpr int MinWidth = 399;
constexpr int MinHeight = 187;
// The widest a message line grows before it wraps.
constexpr int MaxLabelWidth = 640;

// The text with a line break wherever a line would be wider than maxWidth.
QString wrapped(const QString &text, const QFont &font, int maxWidth)
{
    const QFontMetrics fm(font);
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Line breaks already in the text are kept, and an empty line has width 0, so it passes
        // through here unchanged.
        if (fm.horizontalAdvance(line) <= maxWidth) {
            out.append(line);
            continue;
        }
        QTextLayout layout(line, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine() returns an invalid line once the text is used up, which ends the loop. The
        // width must be set before textStart() and textLength() are read, because setting it
        // decides how much text the line takes.
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(maxWidth);
            out.append(line.mid(l.textStart(), l.textLength()));
        }
        layout.endLayout();
    }
    return out.join(QLatin1Char('\n'));
}

// Returns bare declarations without a selector, so the result works both as a label's whole style
// sheet and inside the braces in panelButton. White gives "color: #ffffff;".
QString fontStyle(int px, bool bold, const QColor &color)
{
    return QStringLiteral("font-family: Tahoma; font-size: %1px; %2 color: %3;")
        .arg(px)
        .arg(bold ? QStringLiteral("font-weight: bold;") : QString())
        .arg(color.name());
}

QPushButton *panelButton(QWidget *parent, const char *name, const QString &caption, const QColor &back)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    // Without focus or auto-default the buttons take no keys, which leaves Enter and Esc to
    // FormKeyPress.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->resize(85, 31);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; %2 }")
                         .arg(back.name(), fontStyle(12, true, Qt::white)));
    return b;
}
} // namespace

TfrmMsgDialog::TfrmMsgDialog(QWidget *parent) : TfrmBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setEnterAsTab(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette bar = Panel1->palette();
    bar.setColor(QPalette::Window, QColor(225, 225, 225));
    Panel1->setPalette(bar);
    // Routes the bar's mouse events through eventFilter, where dragging is handled.
    Panel1->installEventFilter(this);

    lbTitle = new QLabel(Panel1);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->move(12, 8);
    lbTitle->setStyleSheet(fontStyle(12, false, QColor(40, 40, 40)));
    // Presses on the title pass to the bar, which drags the window.
    lbTitle->setAttribute(Qt::WA_TransparentForMouseEvents);

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("X"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->resize(23, 22);

    sbMsg = new QScrollArea(this);
    sbMsg->setObjectName(QStringLiteral("sbMsg"));
    sbMsg->setFrameShape(QFrame::NoFrame);
    sbMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMsg->setFocusPolicy(Qt::NoFocus);
    sbMsg->viewport()->setAutoFillBackground(false);
    lbMsg = new QLabel;
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    // Plain text keeps a message containing '<' or '&' from being read as markup, and matches what
    // wrapped() measures.
    lbMsg->setTextFormat(Qt::PlainText);
    lbMsg->setStyleSheet(fontStyle(12, false, QColor(25, 25, 25)));
    // The scroll area takes ownership of lbMsg. It is not set to resize its widget, so lbMsg keeps
    // the size that adjustSize() gives it in ShowMessage.
    sbMsg->setWidget(lbMsg);
    sbMsg->move(36, 56);

    btnOK = panelButton(this, "btnOK", QStringLiteral("是"), QColor(114, 141, 192));
    btnCancel = panelButton(this, "btnCancel", QStringLiteral("否"), QColor(209, 209, 209));

    connect(btnOK, &QPushButton::clicked, this, [this] { answer(true); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { answer(false); });

    // Done only after the panel and buttons exist, because resizeEvent moves them without checking
    // for null.
    resize(MinWidth, MinHeight);
    // Before login there is no main window, and so no layer.
    m_frmLayer = TfrmLayer::showOverHost();
}

// The layer stays up until the box is destroyed, not just closed. The pointer is null when
// showOverHost made no layer, for example because another box already has one, or when the main
// window has deleted its child first; deleting null does nothing. An exception leaving a
// destructor would end the program, so it is swallowed.
TfrmMsgDialog::~TfrmMsgDialog()
{
    try {
        delete m_frmLayer.data();
    } catch (...) {
    }
}

bool TfrmMsgDialog::ShowMessage(const QString &sTitle, const QString &sMsg)
{
    lbTitle->setText(sTitle);
    lbTitle->adjustSize();
    // The box stays within the screen: long lines wrap (anywhere, when a line has no break
    // opportunity), and a message taller than the screen scrolls.
    const QScreen *screen = PageHost::instance() && PageHost::instance()->hostWindow()
                                ? PageHost::instance()->hostWindow()->screen()
                                : QGuiApplication::primaryScreen();
    // The fixed size stands in when Qt reports no screen.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // On a screen 1920 wide the limit is min(640, 1760) = 640; at 700 wide it is min(640, 540) =
    // 540. The floor of 279 wins on very narrow screens.
    const int maxLabelWidth = std::max(MinWidth - 120, std::min(MaxLabelWidth, avail.width() - 160));
    const int maxLabelHeight = std::max(MinHeight - 100, avail.height() - 140);
    // The font from the style sheet is applied only when the label is polished. Without this call
    // the first message could be measured in the default font and wrapped at the wrong places.
    lbMsg->ensurePolished();
    lbMsg->setText(wrapped(sMsg, lbMsg->font(), maxLabelWidth));
    lbMsg->adjustSize();
    const QSize shownLabel(std::min(lbMsg->width(), maxLabelWidth), std::min(lbMsg->height(), maxLabelHeight));
    const bool scrolls = shownLabel.height() < lbMsg->height();
    // The scroll bar's width is added to the text's, so the bar does not cover the ends of the
    // lines.
    sbMsg->setGeometry(QRect(QPoint(36, 56), shownLabel + QSize(scrolls ? sbMsg->verticalScrollBar()->sizeHint().width() : 0, 0)));
    sbMsg->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The 100 is 56 above the text and 44 below it, and resizeEvent puts the buttons 43 from the
    // bottom, so they start just under the text. A text 300 high gives a box of 400; one 15 high
    // gives 115, which is raised to 187.
    int h = shownLabel.height() + 100;
    int w = sbMsg->width() + 120;
    if (h <= MinHeight)
        h = MinHeight;
    if (w <= MinWidth)
        w = MinWidth;
    resize(w, h);
    QApplication::beep();
    exec();
    return bFlag;
}

void TfrmMsgDialog::answer(bool yes)
{
    // Must be set before close(), which ends the exec() in ShowMessage; bFlag is returned right
    // after that.
    bFlag = yes;
    close();
}

bool TfrmMsgDialog::FormKeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        answer(true);
        return true;
    case Qt::Key_Escape:
        answer(false);
        return true;
    default:
        // Other keys are not passed to TfrmBase::FormKeyPress, unlike in the other forms here.
        return false;
    }
}

bool TfrmMsgDialog::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == Panel1 && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                              || type == QEvent::MouseButtonRelease)) {
        auto *me = static_cast<QMouseEvent *>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                m_dragging = true;
                // Keeps the distance from the window's corner to the pointer. With the window at
                // (100, 100), a press at (150, 110) stores (50, 10); moving to (180, 130) then
                // puts the window at (130, 120).
                m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                move(me->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // Release of any button ends the drag, and the event still goes on to the base class.
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmMsgDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(131, 131, 131));
    p.setBrush(QColor(253, 253, 253));
    // A one-pixel outline is drawn on the far right and bottom edges of its rectangle, so the
    // rectangle is one smaller each way to stay inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmMsgDialog::resizeEvent(QResizeEvent *event)
{
    // The buttons keep to the bottom right and the "X" to the right end of the title bar.
    const int w = width();
    const int h = height();
    // Inset by one pixel so that the outline from paintEvent stays visible around the bar.
    Panel1->setGeometry(1, 1, w - 2, 29);
    SpeedButton1->move(Panel1->width() - 27, 2);
    // The buttons are 85 by 31: 否 ends 8 from the right edge and 12 from the bottom, and 是 ends 12
    // to the left of it. In a box 399 wide they start at 306 and 209.
    btnCancel->move(w - 93, h - 43);
    btnOK->move(w - 190, h - 43);
    TfrmBase::resizeEvent(event);
}
