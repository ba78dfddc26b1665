#pragma once
#include "core/system/Globals.h"
#include "core/system/IniFile.h"

// What SysSet.ini holds: the defaults written on first run and the reading of every key
// into the program-wide values.
namespace Settings {
// Host of the address-lookup service when the file names none.
inline const QString DefaultWebUrl = QStringLiteral("ipman.nimbrel.com");
}

inline QString defaultWebUrl() { return Settings::DefaultWebUrl; }

// Writes the first-run keys, in their order, into an empty settings file.
void writeDefaultSettings(IniFile &ini, const QString &appDir);
// Reads the masks, every SysSet key and LinkFlag/ServerIP into g.
void readSettings(const IniFile &ini, Globals &g);
