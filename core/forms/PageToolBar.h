#pragma once
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class DBGridEh;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The parts every list and category page shares: a layout without margins, the toolbar
// `ttBar` (45 pixels high) with buttons 67 x 44 captioned under their images, and pop-up
// items that act for a button.
QVBoxLayout *addPageLayout(QWidget *page);
QToolBar *addPageToolBar(QWidget *page, QVBoxLayout *layout);
QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint = {});
// One button of a page's toolbar: where the page keeps it, its name (which picks its image and
// is the right it stands for), caption and hint. A caption or hint left out is the one the list
// pages share for that name (btnAdd ... btnSet); a row without a slot is a separator.
struct ToolButtonRow {
    ToolButtonRow() = default;
    ToolButtonRow(QToolButton **slot, const char *name, const QString &text = {}, const QString &hint = {})
        : slot(slot), name(name), text(text), hint(hint)
    {
    }
    QToolButton **slot = nullptr;
    const char *name = nullptr;
    QString text;
    QString hint;
};
void addToolButtons(QToolBar *bar, std::initializer_list<ToolButtonRow> rows);
// Shows or hides a button of the bar (through its action: the bar lays out actions).
void showToolButton(QToolBar *bar, QToolButton *button, bool shown);
// Whether rights leave a button usable: enabled and not hidden.
bool buttonUsable(const QToolButton *button);
// One item per (text, button); a null button adds a separator. An item clicks its button
// only while the button is usable, so rights that disable a button silence its item too.
void addButtonItems(QMenu *menu, const std::vector<std::pair<QString, QToolButton *>> &items);
// "首记录", "上一条", "下一条", "末记录" move the grid's cursor when it has rows; "列设置"
// opens the column set-up of the grid over the page.
void connectGridButtons(QWidget *page, DBGridEh *grid, QToolButton *first, QToolButton *up, QToolButton *next,
                        QToolButton *last, QToolButton *columns);
