#pragma once
#include <QString>

// Common helper functions shared by every subsystem.

// A dotted IPv4 address: four parts of 0 to 255, the first not 0, nothing after the last digit.
bool IsValidIP(const QString &text);
