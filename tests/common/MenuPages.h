#pragma once
#include "shell/TfrmMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

// The main window a page test opens its pages through, as a user does from the menu; made on
// the first page, closed with the pages it holds.
class MenuPages {
public:
    ~MenuPages() { close(); }
    template <class Page>
    Page *open(const char *item)
    {
        if (!m_w) {
            m_w = std::make_unique<TfrmMain>();
            m_w->resize(1600, 900);
            m_w->show();
        }
        m_w->clickMenuItem(QString::fromLatin1(item));
        auto *page = m_w->openPage<Page>();
        if (page)
            QCoreApplication::processEvents();
        return page;
    }
    void close()
    {
        m_w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    std::unique_ptr<TfrmMain> m_w;
};
