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
void addToolButtons(QToolBar *bar, const std::vector<ToolButtonRow> &rows);
// The toolbar buttons every list page has, bill lists and master-data pages alike.
struct ListPageButtons {
    QToolButton *btnAdd = nullptr, *btnMod = nullptr, *btnDel = nullptr, *btnView = nullptr;
    QToolButton *btnRefresh = nullptr, *btnExcel = nullptr, *btnPrint = nullptr;
    QToolButton *btnFirst = nullptr, *btnUp = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QToolButton *btnClose = nullptr, *btnSet = nullptr;
};
// Puts them on the bar, the first captioned `addText`. A bill list's audit buttons (both
// slots given) follow the print button, and the close and set-up buttons stand before the
// navigation; a master-data page ends with them.
void addListPageButtons(QToolBar *bar, ListPageButtons &b, const QString &addText, QToolButton **sh = nullptr,
                        QToolButton **noSh = nullptr);
// Shows or hides a button of its page's bar. The bar lays out actions, so the button's action
// is hidden, not the widget; a hidden button stays unusable (see buttonUsable) however its
// operation is reached.
void showToolButton(QToolButton *button, bool shown);
void showToolButton(QToolBar *bar, QToolButton *button, bool shown);
void hideToolButtons(std::initializer_list<QToolButton *> buttons);
// Gives a button another caption and the picture that goes with it.
void retitleToolButton(QToolButton *button, const QString &text, const QString &hint = {});
// Whether the page and the rights leave a button usable: enabled, and hidden neither by its page
// nor otherwise.
bool buttonUsable(const QToolButton *button);
// Whether the operator may run the operation of the control (named as in the rights) of the
// page opened by menu item menuName, asked at the moment it runs: rights may have been taken
// away since the page or form opened. Without a menu item: yes. A refusal says so.
bool allowedNow(const QString &menuName, const QString &controlName);
// Runs fn on a click of the button while it is usable.
template <class Fn>
void onUsableClick(QToolButton *button, QObject *context, Fn fn);
// One item per (text, button); a null button adds a separator. An item clicks its button
// only while the button is usable, so rights that disable a button silence its item too.
void addButtonItems(QMenu *menu, const std::vector<std::pair<QString, QToolButton *>> &items);
// "首记录", "上一条", "下一条", "末记录" move the grid's cursor when it has rows; "列设置"
// opens the column set-up of the grid over the page.
void connectGridButtons(QWidget *page, DBGridEh *grid, QToolButton *first, QToolButton *up, QToolButton *next,
                        QToolButton *last, QToolButton *columns);

#include <QToolButton>

template <class Fn>
void onUsableClick(QToolButton *button, QObject *context, Fn fn)
{
    QObject::connect(button, &QToolButton::clicked, context, [button, fn = std::move(fn)] {
        if (buttonUsable(button))
            fn();
    });
}
