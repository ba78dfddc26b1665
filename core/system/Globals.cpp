#include "core/system/Globals.h"

#include <QCoreApplication>

Globals G;

namespace {
QString g_dirOverride;
}

void setExecutableDirOverride(const QString &dir) { g_dirOverride = dir; }

QString executableDir()
{
    QString dir = (g_dirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : g_dirOverride).trimmed();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
