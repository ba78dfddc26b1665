#include "core/forms/TfrmLayer.h"
#include "core/forms/PageHost.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {
const QString LayerName = QStringLiteral("frmLayer");
// Black at 80 of 255.
const QColor Dim(0, 0, 0, 80);
} // namespace

TfrmLayer::TfrmLayer(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(LayerName);
    setWindowTitle(LayerName);
    // A child of the main window, painted translucent over its content: a translucent window
    // of its own would need a compositor, and without one the main window goes black.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setEnterAsTab(false);
}

void TfrmLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Dim);
}

bool TfrmLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps covering the client area while the main window changes size (the form base
    // watches every object's events).
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        cover();
    return TfrmBase::eventFilter(watched, event);
}

void TfrmLayer::cover()
{
    PageHost *host = PageHost::instance();
    QWidget *main = parentWidget();
    QWidget *client = host ? host->clientArea() : nullptr;
    if (!main)
        return;
    if (client && client != main && main->isAncestorOf(client))
        setGeometry(QRect(client->mapTo(main, QPoint(0, 0)), client->size()));
    else
        setGeometry(main->rect());
    raise();
}

TfrmLayer *TfrmLayer::find()
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        auto *layer = qobject_cast<TfrmLayer *>(w);
        if (layer && layer->objectName() == LayerName && layer->windowTitle() == LayerName)
            return layer;
    }
    return nullptr;
}

TfrmLayer *TfrmLayer::showOverHost()
{
    PageHost *host = PageHost::instance();
    if (!host || find())
        return nullptr;
    QWidget *main = host->hostWindow();
    if (!main)
        return nullptr;
    // The layer is decoration: a failure to show it never reaches the dialog.
    try {
        auto *layer = new TfrmLayer(main);
        layer->cover();
        layer->show();
        return layer;
    } catch (...) {
        return nullptr;
    }
}
