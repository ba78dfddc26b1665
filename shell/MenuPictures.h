#pragma once
#include <QString>

// The picture of each main-menu item, by the item's name; the home page's buttons, which act
// through those items, show the same picture. Empty for a name without one.
QString menuPicture(const QString &itemName);
