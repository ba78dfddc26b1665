#pragma once
// The longest the window thread's event loop did not run, from an action to the moment it is
// done: the action is started from the loop (so its own synchronous part counts), then the loop
// runs until `done` holds. A precise 1 ms timer notes every turn of the loop; the longest gap
// between two notes is the stall a user would have felt.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

struct Stall {
    double longestMs = 0;   // the longest the loop did not turn
    double totalMs = 0;     // from the start of the action until `done` held
    bool finished = false;  // false: `done` did not hold within the time allowed
};

inline Stall watchStall(const std::function<void()> &action, const std::function<bool()> &done,
                        double allowedMs = 600000)
{
    Stall s;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = 0;
    const auto note = [&] {
        const qint64 now = clock.nsecsElapsed();
        s.longestMs = std::max(s.longestMs, (now - last) / 1e6);
        last = now;
    };
    QObject::connect(&tick, &QTimer::timeout, note);
    bool started = false;
    QTimer::singleShot(0, [&] {
        clock.start();
        last = 0;
        tick.start();
        action();
        note();
        started = true;
    });
    QElapsedTimer outer;
    outer.start();
    while (!started || !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (started)
            note();
        if (outer.nsecsElapsed() / 1e6 > allowedMs)
            break;
    }
    s.finished = started && done();
    if (started)
        s.totalMs = clock.nsecsElapsed() / 1e6;
    tick.stop();
    return s;
}
