#pragma once
#include <QString>
#include <QStringList>

// Splits at the separator: each non-empty piece before a separator upper-cased, then the
// rest after the last separator as it stands (the footer lists of the list pages).
QStringList SplitToList(const QString &text, const QString &separator);

// The layout file of a list grid: AppDir + "GridDB/" + the form's name + ".db".
QString GridLayoutFile(const QString &formName);
