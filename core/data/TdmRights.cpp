// The signed-in operator's rights applied to menus and forms, and the reminder counters.
#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "core/system/Busy.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QWidget>
#include <optional>

namespace {

struct RightRow {
    int mainKey = 0;
    int upKey = 0;
    QString name;   // lower case
    int ifForm = 0;
    int canPop = 0;
};

QList<RightRow> operatorRows(db::Connection &c)
{
    db::Query q(c, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, IfForm, CanPop FROM ZlUserModule "
                                  "WHERE UserCode = :sCode"));
    q.bind(QStringLiteral(":sCode"), G.LoginUserCode.trimmed()).exec();
    QList<RightRow> out;
    while (q.next())
        out.push_back({q.toInt(QStringLiteral("MainKey")), q.toInt(QStringLiteral("UpKey")),
                       q.str(QStringLiteral("ModuleEnName")).trimmed().toLower(), q.toInt(QStringLiteral("IfForm")),
                       q.toInt(QStringLiteral("CanPop"))});
    return out;
}

// Whether a row holds as the tree shows it: its own tick and every tick above it. A parent
// row the operator lacks decides nothing; a loop in the keys ends the walk.
bool heldRow(const QList<RightRow> &rows, int index)
{
    QHash<int, int> byKey;
    for (int i = 0; i < rows.size(); ++i)
        byKey.insert(rows[i].mainKey, i);
    QSet<int> seen;
    for (int i = index; i >= 0;) {
        const RightRow &r = rows[i];
        // Menus and items need a tick (1); a control is refused only by a cleared one (0).
        const bool control = r.ifForm != 1 && r.upKey != 0;
        if (control ? r.canPop == 0 : r.canPop != 1)
            return false;
        if (r.upKey == 0 || seen.contains(r.mainKey))
            return true;
        seen.insert(r.mainKey);
        i = byKey.value(r.upKey, -1);
    }
    return true;
}

// A menu item's rule: the last item row naming it decides; nullopt when no row names it.
std::optional<bool> itemHeld(const QList<RightRow> &rows, const QString &itemName)
{
    const QString want = itemName.trimmed().toLower();
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (rows[i].ifForm == 1 && rows[i].name == want)
            return heldRow(rows, i);
    return std::nullopt;
}

// Names of the controls refused under the menu item (lower case): every control row under it
// when the item itself is refused.
QSet<QString> refusedControls(const QList<RightRow> &rows, const QString &menuName)
{
    const QString parent = menuName.trimmed().toLower();
    QSet<int> parents;
    for (const RightRow &r : rows)
        if (r.name == parent)
            parents.insert(r.mainKey);
    QSet<QString> refused;
    for (int i = 0; i < rows.size(); ++i)
        if (parents.contains(rows[i].upKey) && !heldRow(rows, i))
            refused.insert(rows[i].name);
    return refused;
}

QString itemName(const QAction *a)
{
    if (!a->objectName().isEmpty())
        return a->objectName();
    return a->menu() ? a->menu()->objectName() : QString();
}

bool onToolBar(const QAction *a)
{
    for (QObject *o : a->associatedObjects())
        if (qobject_cast<QToolBar *>(o))
            return true;
    return false;
}

} // namespace

void Tdm::MenuPop(QMenuBar *menuBar)
{
    if (!menuBar)
        return;
    const QList<RightRow> rows = operatorRows(ADOCon);
    // Only the items directly under a top menu: the top menus and deeper items keep their state.
    for (QAction *top : menuBar->actions()) {
        if (!top->menu())
            continue;
        for (QAction *item : top->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QString name = itemName(item);
            if (name.isEmpty())
                continue;
            if (const std::optional<bool> held = itemHeld(rows, name))
                item->setEnabled(*held);
        }
    }
}

void Tdm::ModuleIfTrue(const QString &AParentName, QWidget *Frm)
{
    if (!Frm)
        return;
    const QSet<QString> refused = refusedControls(operatorRows(ADOCon), AParentName);
    if (refused.isEmpty())
        return;
    for (QWidget *w : Frm->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && refused.contains(w->objectName().toLower()))
            w->setEnabled(false);
    // A toolbar button made from an action; actions of pop-up menus alone are left alone.
    for (QAction *a : Frm->findChildren<QAction *>())
        if (!a->objectName().isEmpty() && refused.contains(a->objectName().toLower()) && onToolBar(a))
            a->setEnabled(false);
}

bool Tdm::CanUse(const QString &menuName, const QString &controlName)
{
    const QList<RightRow> rows = operatorRows(ADOCon);
    if (!itemHeld(rows, menuName).value_or(true))
        return false;
    return controlName.trimmed().isEmpty() || !refusedControls(rows, menuName).contains(controlName.trimmed().toLower());
}

namespace {
std::function<std::vector<SysTipCounter>()> g_sysTipCounters;
}

void Tdm::GetSysTip()
{
    BusyNotice wait(QStringLiteral("正在载入系统提醒信息，请稍后..."));
    QCoreApplication::processEvents();

    // Assigned once every count is read: a failure midway keeps the counts shown before.
    QHash<QString, int> counts;
    for (const SysTipCounter &k : g_sysTipCounters ? g_sysTipCounters() : std::vector<SysTipCounter>{}) {
        const QString &table = k.table;
        db::Query q(ADOCon);
        if (k.unsettled) {
            // Rounded to four places on both sides: SQLite keeps money as binary floating point.
            // A row with any of the three empty compares as unknown and is not counted.
            q.prepare(QStringLiteral("SELECT COUNT(*) AS Rec FROM %1 "
                                     "WHERE ROUND(GetedMoney, 4) <> ROUND(BillMoney - NotGetMoney, 4)")
                          .arg(table));
            q.exec();
        } else {
            q.prepare(QStringLiteral("SELECT COUNT(*) AS Rec FROM %1 WHERE IsSH = :iSH").arg(table));
            q.bind(QStringLiteral(":iSH"), false).exec();
        }
        counts[k.name] = q.next() ? q.toInt(QStringLiteral("Rec")) : 0;
    }
    G.SysTipCounts = counts;
}

void Tdm::setSysTipCounters(std::function<std::vector<SysTipCounter>()> source)
{
    g_sysTipCounters = std::move(source);
}
