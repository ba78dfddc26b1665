/*
 * Serves the time from one shared value: while it is valid the clock stands still, otherwise the
 * system clock answers.
 */
#include "core/system/Clock.h"

#include <QThread>

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime &fixed) { g_fixed = fixed; }
void Clock::reset() { g_fixed = QDateTime(); }

void Clock::sleep(int ms)
{
    if (g_fixed.isValid())
        g_fixed = g_fixed.addMSecs(ms);
    else
        QThread::msleep(ms);
}
