/*
 * Shows the welcome tip: a picture, a fixed text, a check box to stop showing it and a button for
 * the manual, placed by pixel positions instead of a layout. fitToText() derives those positions
 * from the measured text, once in the constructor and again in showEvent(). The manual button only
 * sets m_manual and closes the dialog, leaving the caller to ask manualWanted(). done() stores the
 * opt-out in the settings file, whichever button ended the dialog.
 */
#include "shell/TfrmStartTip.h"
#include "core/forms/Pictures.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/forms/MsgBox.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

TfrmStartTip::TfrmStartTip(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmStartTip"));
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("TfrmStartTip { background: rgb(134,194,255); }"));
    setAttribute(Qt::WA_StyledBackground);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(12, 16, 80, 80);
    // The radius is half of the 80 pixel side, which turns the square label into a circle.
    picture->setStyleSheet(QStringLiteral("background: white; border-radius: 40px;"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(Pictures::themed(QStringLiteral("help-hint")).pixmap(QSize(48, 48)));

    const QStringList lines{
        QStringLiteral("尊敬的用户："),
        QStringLiteral("       您好！感谢您使用Tolvane软件，如果您是第一次使"),
        QStringLiteral("用该软件，觉得不太会用，我们推荐您阅读系统的帮"),
        QStringLiteral("助说明，可以快速地帮您学会该软件的使用方法。"),
        QString(),
        QStringLiteral("点击本窗口下面的 帮助说明 按钮进入学习。"),
        QString(),
        QStringLiteral("如果下次不想再显示这个窗口，可以勾选"),
        QStringLiteral("以后不再提示这个窗口选项。"),
    };
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setStyleSheet(QStringLiteral("background: rgb(134,194,255);"));
    // The lines break where the text breaks them: the box is as wide and tall as they are in
    // this desktop's font, never less than the designed 312 x 170.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // fitToText() makes the box large enough for the text, so scroll bars would only take room
    // from it.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setPlainText(lines.join(QLatin1Char('\n')));

    chkNoMore = new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this);
    chkNoMore->setObjectName(QStringLiteral("CheckBox1"));
    btnHelp = new QPushButton(QStringLiteral("使用说明书"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        m_manual = true;
        accept();
    });
    fitToText();
}

void TfrmStartTip::fitToText()
{
    // Polishing applies the style sheet and its font; measuring before it could use another font's
    // sizes.
    ensurePolished();
    memo->ensurePolished();
    // Measured as the box lays its lines out: a Chinese line may stand taller than the font's
    // own line spacing (the glyphs come from a fallback font).
    memo->setGeometry(104, 12, 312, 170);
    QTextDocument *doc = memo->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    qreal textWidth = 0, textHeight = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        textHeight += r.height();
        if (QTextLayout *l = b.layout(); l && l->lineCount() > 0)
            textWidth = std::max(textWidth, l->lineAt(0).naturalTextWidth());
        textWidth = std::max(textWidth, qreal(QFontMetrics(memo->font()).horizontalAdvance(b.text())));
    }
    // Margin and frame count on both sides, plus 8 spare pixels. With a margin of 4 and no frame
    // that is 16, so a text 300.4 wide gives 301 + 16 = 317, more than the designed 312.
    const int pad = 2 * (int(doc->documentMargin()) + memo->frameWidth()) + 8;
    const int memoW = std::max(312, int(std::ceil(textWidth)) + pad);
    const int memoH = std::max(170, int(std::ceil(textHeight)) + pad);
    memo->setGeometry(104, 12, memoW, memoH);

    const int rowY = 12 + memoH + 12;
    const QSize boxHint = chkNoMore->sizeHint(), buttonHint = btnHelp->sizeHint();
    const int buttonW = std::max(100, buttonHint.width()), rowH = std::max({28, boxHint.height(), buttonHint.height()});
    chkNoMore->setGeometry(104, rowY + (rowH - boxHint.height()) / 2, boxHint.width(), boxHint.height());
    // The button's right edge lines up with the text box's right edge.
    btnHelp->setGeometry(104 + memoW - buttonW, rowY, buttonW, rowH);
    // With the text box at its smallest, the width is 104 + 312 + 12 = 428. The row then starts at
    // 12 + 170 + 12 = 194, and a row 28 high gives a height of 234.
    setFixedSize(std::max(428, 104 + memoW + 12), std::max(232, rowY + rowH + 12));
}

void TfrmStartTip::showEvent(QShowEvent *event)
{
    // The font the box shows is known once it is polished for the screen.
    fitToText();
    TfrmBase::showEvent(event);
}

void TfrmStartTip::done(int r)
{
    if (chkNoMore->isChecked() && !m_written) {
        // Set before the attempt to save, so a second call of done() neither writes nor warns
        // again, even if the save failed. An unticked box writes nothing.
        m_written = true;
        IniFile ini(G.settingsPath());
        ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("FirstRun"), 1);
        if (!ini.save())
            ShowWarning(QStringLiteral("保存设置失败：") + ini.errorString(), QStringLiteral("系统警告"));
    }
    TfrmBase::done(r);
}
