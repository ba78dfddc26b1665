#pragma once
#include <QString>

// An account-set name becomes a file name and a database name: refuse what could leave the
// data folder or confuse either. On refusal, why holds the reason for the user.
bool isValidAccountSetName(const QString &name, QString *why = nullptr);
