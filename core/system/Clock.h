#pragma once
#include <QDate>
#include <QDateTime>

// The program's one source of the current date and time; tests set it.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void set(const QDateTime &fixed);   // freezes the clock
    static void reset();                       // back to the system clock
    // Waits so long; a frozen clock is moved on instead, so that a test never waits.
    static void sleep(int ms);
};

