#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Splits at the separator: each non-empty piece before a separator upper-cased, then the
// rest after the last separator as it stands (the footer lists of the list pages).
QStringList SplitToList(const QString &text, const QString &separator);

// The layout file of a list grid: AppDir + "GridDB/" + the form's name + ".db".
QString GridLayoutFile(const QString &formName);

// Where the user left the named splitters of a page (its search panel, its lines grid): kept
// in the page's layout file, section "Splitters", and restored when the page opens again. A
// failure to write is no concern of the user's; sizes that no longer fit are left alone.
void SaveSplitters(const QString &formName, const QWidget *page);
void RestoreSplitters(const QString &formName, QWidget *page);
