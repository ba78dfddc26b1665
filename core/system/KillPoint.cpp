/*
 * Raises SIGKILL, which no handler can catch, when the environment names this step.
 */
#include "core/system/KillPoint.h"

#include <QByteArray>
#include <csignal>
#include <cstring>

void killPoint(const char *step)
{
    const QByteArray at = qgetenv("VARNEL_KILL_AT");
    if (!at.isEmpty() && at == step)
        std::raise(SIGKILL);
}
