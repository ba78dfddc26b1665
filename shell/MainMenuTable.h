#pragma once
#include <QList>
#include <QString>

class QMenuBar;
class QWidget;

// The main menu as data: top menus and their items in order. An item's name and key are
// stored in the operators' rights rows (ZlUserModule), so both are part of the stored data.
namespace MainMenuTable {

struct Entry {
    QString name;        // objectName of the QMenu / QAction; empty for a separator
    QString caption;     // empty for a separator
    QString parent;      // name of the top menu; empty for a top menu itself
    bool separator = false;
    int key = 0;         // its rights key (ZlFunModule.MainKey); 0 for a separator
};

// Every top menu followed by its items, top menus in menu-bar order.
const QList<Entry> &entries();

// Top menus in order (parent is empty).
QList<Entry> topMenus();
// Items of one top menu in order, separators included.
QList<Entry> itemsOf(const QString &topMenuName);

// Builds the menu bar: one QMenu per top menu (objectName = its name), one QAction per item
// (objectName = its name, text = its caption, no access keys). Separators are QActions with
// isSeparator(). The actions are children of their menu and start enabled.
QMenuBar *buildMenuBar(QWidget *parent = nullptr);

} // namespace MainMenuTable
