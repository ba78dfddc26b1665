#pragma once
#include <QList>
#include <QString>

// The rights catalogue (ZlFunModule) as code: the top menus as group entries, every main-menu
// item under its menu (IfForm 1), and under a page's item the toolbar buttons that rights can
// switch off on that page and its entry form. Keys are stored data: they stay stable when
// items are appended (top menu t: t; item j of it: t*10000 + j*100; control k: item + k).
namespace RightsCatalog {

struct Entry {
    int MainKey = 0;
    int UpKey = 0;
    QString ModuleEnName;
    QString ModuleChName;
    int IfForm = 0;
};

// Parents before children (every MainKey larger than its UpKey).
const QList<Entry> &entries();

// The controls listed under a menu item (name, caption); empty for items without any.
QList<std::pair<QString, QString>> controlsOf(const QString &menuItemName);

} // namespace RightsCatalog
