/*
 * Holds the program-wide values and works out the folders and set files that depend on them.
 */
#include "core/system/Globals.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>

Globals G;

namespace {
QString g_dirOverride;
}

void setExecutableDirOverride(const QString &dir) { g_dirOverride = dir; }

QString Globals::setFileIn(const QString &dataDir, const QString &name)
{
    const QString file = name.trimmed() + QStringLiteral(".MDB");
    QString dir = dataDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // The exact name is tried first, so it wins over a file differing only in case.
    if (QFileInfo::exists(dir + file))
        return dir + file;
    // On a case-sensitive file system, "Shop" still finds "shop.mdb" through this listing.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(file, Qt::CaseInsensitive) == 0)
            return dir + e;
    return dir + file;
}

QString executableDir()
{
    QString dir = (g_dirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : g_dirOverride).trimmed();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
