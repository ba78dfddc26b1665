#pragma once
#include "core/system/Clock.h"

// Wrong passwords in a row at one door (the login, the screen lock): from the fourth try on,
// each waits first, a second after the third wrong one and two after any more, so that
// guessing goes slowly. A right one starts the count again.
class PasswordTries {
public:
    void beforeCheck() const
    {
        if (const int ms = waitMs())
            Clock::sleep(ms);
    }
    void wrong() { ++m_wrong; }
    void right() { m_wrong = 0; }
    int waitMs() const { return m_wrong < 3 ? 0 : (m_wrong == 3 ? 1000 : 2000); }

private:
    int m_wrong = 0;
};
