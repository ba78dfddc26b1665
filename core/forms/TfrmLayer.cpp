#include "core/forms/TfrmLayer.h"
#include "core/forms/PageHost.h"

#include <QApplication>

namespace {
const QString LayerName = QStringLiteral("frmLayer");
}

TfrmLayer::TfrmLayer(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(LayerName);
    setWindowTitle(LayerName);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setEnterAsTab(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowOpacity(80.0 / 255.0);
}

TfrmLayer *TfrmLayer::find()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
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
    QWidget *client = host->clientArea();
    if (!main)
        return nullptr;
    // The layer is decoration: a failure to show it never reaches the dialog.
    try {
        auto *layer = new TfrmLayer(main);
        const QSize size = client ? client->size() : main->size();
        layer->resize(size);
        layer->move(main->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
        layer->show();
        return layer;
    } catch (...) {
        return nullptr;
    }
}
