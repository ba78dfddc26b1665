/*
 * Sets up what entry dialogs share: a code field, add, save and close buttons, and a dimming layer
 * tied to the dialog's lifetime. The constructor creates the buttons without placing them;
 * resizeEvent() positions them, so a descendant may pick its own size. Focus events that reach
 * eventFilter() can switch the input method on the way.
 */
#include "core/forms/TfrmBaseInput.h"
#include "core/forms/TfrmLayer.h"
#include "core/system/Globals.h"
#include "platform/ui/InputMethods.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog, an auto-default button can be pressed by Enter typed in a field.
    b->setAutoDefault(false);
    b->resize(75, 25);
    return b;
}
} // namespace

bool TfrmBaseInput::eventFilter(QObject *watched, QEvent *event)
{
    // The qobject_casts come first, so watched is known to be a widget when window() is asked;
    // edits in other windows are left alone. The event is not consumed here: the base filter still
    // gets it.
    if (event->type() == QEvent::FocusIn && !G.IME.trimmed().isEmpty()
        && (qobject_cast<QLineEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched) || qobject_cast<QTextEdit *>(watched))
        && static_cast<QWidget *>(watched)->window() == this)
        InputMethods::activate(G.IME);
    return TfrmBase::eventFilter(watched, event);
}

TfrmBaseInput::TfrmBaseInput(QWidget *parent) : TfrmBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xDD, 0xDE, 0xE6));
    setPalette(pal);
    setAutoFillBackground(true);

    lbCode = new QLabel(QStringLiteral("编码"), this);
    lbCode->setObjectName(QStringLiteral("lbCode"));
    lbCode->setGeometry(24, 24, 60, 21);
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setGeometry(88, 24, 150, 21);
    lbCode->setBuddy(edtCode);

    bvlBottom = new QFrame(this);
    bvlBottom->setObjectName(QStringLiteral("bvlBottom"));
    bvlBottom->setFrameShape(QFrame::HLine);
    bvlBottom->setFrameShadow(QFrame::Sunken);

    btnAdd = makeButton(this, "btnAdd", QStringLiteral("新增(&A)"));
    btnSave = makeButton(this, "btnSave", QStringLiteral("保存(&S)"));
    btnClose = makeButton(this, "btnClose", QStringLiteral("关闭(&C)"));
    btnAdd->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    resize(419, 291);
    m_frmLayer = TfrmLayer::showOverHost();
}

TfrmBaseInput::~TfrmBaseInput()
{
    // The dialog that made the layer removes it; a failure there is not the user's concern.
    try {
        // The QPointer is null if the layer is already gone, and deleting null does nothing.
        delete m_frmLayer.data();
    } catch (...) {
    }
}

void TfrmBaseInput::btnCloseClick() { close(); }

void TfrmBaseInput::resizeEvent(QResizeEvent *event)
{
    // Buttons and bevel stay at the bottom right whatever size a descendant gives the dialog.
    const int w = width();
    const int h = height();
    bvlBottom->setGeometry(0, h - 44, w, 2);
    // Placed from right to left, since a button's x depends on its right neighbour. At 419 x 291
    // with 75-wide buttons, close lands at x 336, save at 253 and add at 170, with y 257.
    btnClose->move(w - 8 - btnClose->width(), h - 34);
    btnSave->move(btnClose->x() - 8 - btnSave->width(), h - 34);
    btnAdd->move(btnSave->x() - 8 - btnAdd->width(), h - 34);
    TfrmBase::resizeEvent(event);
}
