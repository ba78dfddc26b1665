/*
 * Passes the busy text to a presenter made by the installed factory; without one, the notice shows
 * nothing.
 */
#include "core/system/Busy.h"

namespace {
// A function-local static is built on first use, whatever the start-up order.
BusyNotice::Factory &factory()
{
    static BusyNotice::Factory f;
    return f;
}
} // namespace

void BusyNotice::setFactory(Factory f) { factory() = std::move(f); }

BusyNotice::BusyNotice(const QString &text)
{
    if (factory())
        m_presenter = factory()(text);
}

BusyNotice::~BusyNotice() = default;

void BusyNotice::setText(const QString &text)
{
    if (m_presenter)
        m_presenter->setText(text);
}
