#pragma once
#include "core/forms/PageHost.h"
#include "core/forms/TfrmLayer.h"

#include <QApplication>
#include <QWidget>
#include <stdexcept>
#include <vector>

// A main window for form tests: a client area that takes pages as children, and a record of
// the tabs closed. Registers itself as the page host while it lives.
class FakePageHost : public QWidget, public PageHost {
public:
    FakePageHost()
    {
        resize(1000, 700);
        m_client = new QWidget(this);
        m_client->setGeometry(0, 60, 1000, 640);
        PageHost::setInstance(this);
        show();
    }
    ~FakePageHost() override { PageHost::setInstance(nullptr); }

    void CloseMPISheet(int tag) override
    {
        closedTags.push_back(tag);
        if (failClose)
            throw std::runtime_error("tab removal failed");
    }
    QWidget *hostWindow() override { return this; }
    QWidget *clientArea() override { return m_client; }
    int addPage(QWidget *page) override
    {
        page->setParent(m_client);
        page->setGeometry(m_client->rect());
        page->show();
        return ++m_lastTag;
    }

    std::vector<int> closedTags;
    bool failClose = false;

private:
    QWidget *m_client;
    int m_lastTag = 100;
};

// Dimming layers now shown.
inline int layerCount()
{
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (qobject_cast<TfrmLayer *>(w) && w->objectName() == QLatin1String("frmLayer"))
            ++n;
    return n;
}
