/*
 * Builds the toolbars of list pages and decides, at the moment of a click, whether a button may
 * act. Rows of slot, name, caption and hint go through addToolButtons, which fills gaps from a
 * shared table and stores each created button in its slot. Hiding sets a property that
 * buttonUsable reads back, so toolbar clicks and menu items obey the same test. allowedNow is a
 * separate question, put to dm.
 */
#include "core/forms/PageToolBar.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pictures.h"
#include "core/forms/TfrmSetCol.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QVBoxLayout *addPageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QToolBar *addPageToolBar(QWidget *page, QVBoxLayout *layout)
{
    auto *bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("ttBar"));
    bar->setFixedHeight(45);
    bar->setIconSize(QSize(24, 24));
    layout->addWidget(bar);
    return bar;
}

QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Reads back the object name, so it must come after setObjectName; an empty name would leave
    // only the caption to pick the picture.
    b->setIcon(Pictures::themed(Pictures::operationPicture(b->objectName(), text)));
    b->setMinimumSize(67, 44);
    b->setCursor(Qt::PointingHandCursor);
    bar->addWidget(b);
    return b;
}

namespace {
struct SharedButton {
    const char *name;
    const char16_t *text;
    const char16_t *hint;
};

// The buttons the master and bill lists both show, with the same caption and hint.
constexpr SharedButton sharedButtons[] = {
    {"btnAdd", u"新增", u"打开新增记录窗体"},
    {"btnMod", u"修改", u"打开修改当前记录的窗体"},
    {"btnDel", u"删除", u"删除记录选中的记录"},
    {"btnView", u"查看", u"打开查看当前记录的窗体"},
    {"btnRefresh", u"刷新", u"刷新当前数据列表"},
    {"btnExcel", u"导出", u"把当前数据列表中的所有记录导出到EXCEL文件"},
    {"btnPrint", u"打印", u"打印当前数据列表中的所有记录"},
    {"btnFirst", u"首笔", u"定位到第一条记录"},
    {"btnUp", u"上笔", u"当前记录的上一条记录"},
    {"btnNext", u"下笔", u"当前记录的下一条记录"},
    {"btnLast", u"尾笔", u"定位到最后一条记录"},
    {"btnClose", u"退出", u"退出当前窗体"},
    {"btnSet", u"设置", nullptr},
};

const SharedButton *sharedButton(const char *name)
{
    for (const SharedButton &b : sharedButtons)
        if (qstrcmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

QString sharedText(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}
} // namespace

void addToolButtons(QToolBar *bar, std::initializer_list<ToolButtonRow> rows)
{
    // The vector argument selects the other overload; passing the list itself would recurse
    // forever.
    addToolButtons(bar, std::vector<ToolButtonRow>(rows));
}

void addToolButtons(QToolBar *bar, const std::vector<ToolButtonRow> &rows)
{
    for (const ToolButtonRow &row : rows) {
        if (!row.slot) {
            bar->addSeparator();
            continue;
        }
        const SharedButton *shared = sharedButton(row.name);
        // Null, not empty, means left out: {&b.btnMod, "btnMod"} gets 修改 from the table, while a
        // caption of "" stays blank. A name outside the table keeps its null text.
        const QString text = row.text.isNull() && shared ? sharedText(shared->text) : row.text;
        const QString hint = row.hint.isNull() && shared ? sharedText(shared->hint) : row.hint;
        *row.slot = addToolButton(bar, row.name, text, hint);
    }
}

// Collects the rows first, then builds them in one pass. With both audit slots there are seven
// operations, two audit buttons, close and set-up, a separator and four navigation buttons: 7 + 2
// + 2 + 1 + 4 = 16 rows. Otherwise there are 7 + 4 + 2 = 13. If just one slot is given, it is
// ignored and left unwritten.
void addListPageButtons(QToolBar *bar, ListPageButtons &b, const QString &addText, QToolButton **sh, QToolButton **noSh)
{
    std::vector<ToolButtonRow> rows = {{&b.btnAdd, "btnAdd", addText}, {&b.btnMod, "btnMod"},
                                       {&b.btnDel, "btnDel"},           {&b.btnView, "btnView"},
                                       {&b.btnRefresh, "btnRefresh"},   {&b.btnExcel, "btnExcel"},
                                       {&b.btnPrint, "btnPrint"}};
    const std::vector<ToolButtonRow> navigation = {
        {&b.btnFirst, "btnFirst"}, {&b.btnUp, "btnUp"}, {&b.btnNext, "btnNext"}, {&b.btnLast, "btnLast"}};
    const std::vector<ToolButtonRow> closing = {{&b.btnClose, "btnClose"}, {&b.btnSet, "btnSet"}};
    const bool audits = sh && noSh;
    if (audits) {
        rows.push_back({sh, "btnSh", QStringLiteral("审核"), QStringLiteral("过帐(审核)当前记录")});
        rows.push_back({noSh, "btnNoSh", QStringLiteral("去审"), QStringLiteral("出帐(去审)当前记录")});
        rows.insert(rows.end(), closing.begin(), closing.end());
        rows.push_back({});
    }
    rows.insert(rows.end(), navigation.begin(), navigation.end());
    if (!audits)
        rows.insert(rows.end(), closing.begin(), closing.end());
    addToolButtons(bar, rows);
}

namespace {
const char *const HiddenByPage = "hiddenByPage";
}

void showToolButton(QToolBar *bar, QToolButton *button, bool shown)
{
    if (!button)
        return;
    button->setProperty(HiddenByPage, !shown);
    bool onBar = false;
    if (bar)
        for (QAction *a : bar->actions())
            if (bar->widgetForAction(a) == button) {
                a->setVisible(shown);
                onBar = true;
            }
    if (!onBar)
        button->setVisible(shown);
}

void showToolButton(QToolButton *button, bool shown)
{
    // addToolButton makes the bar the button's parent. Under any other parent the cast gives null
    // and the widget itself is shown or hidden.
    showToolButton(button ? qobject_cast<QToolBar *>(button->parentWidget()) : nullptr, button, shown);
}

void hideToolButtons(std::initializer_list<QToolButton *> buttons)
{
    for (QToolButton *b : buttons)
        showToolButton(b, false);
}

void retitleToolButton(QToolButton *button, const QString &text, const QString &hint)
{
    button->setText(text);
    if (!hint.isNull())
        button->setToolTip(hint);
    // The picture depends on the caption, so it is looked up again under the unchanged object
    // name.
    button->setIcon(Pictures::themed(Pictures::operationPicture(button->objectName(), text)));
}

bool buttonUsable(const QToolButton *button)
{
    // isHidden() ignores a parent that is off screen; isVisible() would call a button unusable
    // whenever its page is not showing.
    return button && button->isEnabled() && !button->property(HiddenByPage).toBool() && !button->isHidden();
}

bool allowedNow(const QString &menuName, const QString &controlName)
{
    if (!dm || menuName.isEmpty())
        return true;
    try {
        if (dm->CanUse(menuName, controlName))
            return true;
    } catch (const db::DbError &e) {
        // A server session that went away says so in the reconnect's words.
        ShowError(db::Connection::sessionEndedCode(e.code()) ? e.message()
                                                             : QStringLiteral("无法读取操作员权限，本次操作没有执行。\n") + e.message(),
                  QStringLiteral("错误提示"));
        // Rights that cannot be read count as refused. The error box has already said why, so the
        // warning below is skipped.
        return false;
    }
    ShowWarning(QStringLiteral("您没有此项操作的权限。"), QStringLiteral("系统警告"));
    return false;
}

void addButtonItems(QMenu *menu, const std::vector<std::pair<QString, QToolButton *>> &items)
{
    for (const auto &[text, button] : items) {
        if (!button) {
            menu->addSeparator();
            continue;
        }
        QToolButton *b = button;
        // The click goes to the button, so the item runs whatever is connected there. Usability is
        // tested when the item is triggered, not when the menu is built. b is a bare pointer, so
        // the button must outlive the menu.
        menu->addAction(text, menu, [b] {
            if (buttonUsable(b))
                b->click();
        });
    }
}

void connectGridButtons(QWidget *page, DBGridEh *grid, QToolButton *first, QToolButton *up, QToolButton *next,
                        QToolButton *last, QToolButton *columns)
{
    // Asks the grid for its dataset on each click, so a dataset assigned later is followed. A
    // missing, closed or empty one makes the step do nothing.
    auto move = [grid](void (db::DataSet::*step)()) {
        db::DataSet *ds = grid->dataSet();
        if (ds && ds->Active() && !ds->IsEmpty())
            (ds->*step)();
    };
    // The grid is the connection's context: destroying it disconnects these lambdas before their
    // pointer to it can dangle.
    onUsableClick(first, grid, [move] { move(&db::DataSet::First); });
    onUsableClick(up, grid, [move] { move(&db::DataSet::Prior); });
    onUsableClick(next, grid, [move] { move(&db::DataSet::Next); });
    onUsableClick(last, grid, [move] { move(&db::DataSet::Last); });
    onUsableClick(columns, grid, [grid, page] { TfrmSetCol::ShowMe(grid, page); });
}
