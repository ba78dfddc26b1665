// The signed-in operator's rights applied to menus and forms, and the reminder counters.
#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "core/system/Busy.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QCoreApplication>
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
                       q.str(QStringLiteral("ModuleEnName")).trimmed().toLower(), q.toInt(QStringLiteral("CanPop"))});
    return out;
}

// Names of the controls refused under the menu item (lower case).
QSet<QString> refusedControls(db::Connection &c, const QString &menuName)
{
    const QList<RightRow> rows = operatorRows(c);
    const QString parent = menuName.trimmed().toLower();
    QSet<int> parents;
    for (const RightRow &r : rows)
        if (r.name == parent)
            parents.insert(r.mainKey);
    QSet<QString> refused;
    for (const RightRow &r : rows)
        if (r.canPop == 0 && parents.contains(r.upKey))
            refused.insert(r.name);
    return refused;
}

// A menu item's rule: the last row naming it decides; nullopt when no row names it.
std::optional<bool> menuItemAllowed(db::Connection &c, const QString &itemName)
{
    db::Query q(c, QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule WHERE UserCode = :sCode AND IfForm = :f"));
    q.bind(QStringLiteral(":sCode"), G.LoginUserCode.trimmed()).bind(QStringLiteral(":f"), 1).exec();
    std::optional<bool> allowed;
    const QString want = itemName.trimmed().toUpper();
    while (q.next())
        if (q.str(QStringLiteral("ModuleEnName")).trimmed().toUpper() == want)
            allowed = q.toInt(QStringLiteral("CanPop")) == 1;
    return allowed;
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
    db::Query q(ADOCon, QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule WHERE UserCode = :sCode AND IfForm = :f"));
    q.bind(QStringLiteral(":sCode"), G.LoginUserCode.trimmed()).bind(QStringLiteral(":f"), 1).exec();
    QList<std::pair<QString, int>> rows;
    while (q.next())
        rows.push_back({q.str(QStringLiteral("ModuleEnName")).trimmed().toUpper(), q.toInt(QStringLiteral("CanPop"))});
    // Only the items directly under a top menu: the top menus and deeper items keep their state.
    for (QAction *top : menuBar->actions()) {
        if (!top->menu())
            continue;
        for (QAction *item : top->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QString name = itemName(item).toUpper();
            if (name.isEmpty())
                continue;
            for (const auto &[rowName, canPop] : rows)
                if (rowName == name)
                    item->setEnabled(canPop == 1);
        }
    }
}

void Tdm::ModuleIfTrue(const QString &AParentName, QWidget *Frm)
{
    if (!Frm)
        return;
    const QSet<QString> refused = refusedControls(ADOCon, AParentName);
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
    if (controlName.trimmed().isEmpty())
        return menuItemAllowed(ADOCon, menuName).value_or(true);
    return !refusedControls(ADOCon, menuName).contains(controlName.trimmed().toLower());
}

void Tdm::GetSysTip()
{
    BusyNotice wait(QStringLiteral("正在载入系统提醒信息，请稍后..."));
    QCoreApplication::processEvents();

    struct Counter {
        int Globals::*value;
        const char *table;
        bool unsettled;   // else: not audited
    };
    static const Counter counters[] = {
        {&Globals::SysTipSXCHNotSh, "SXCH", false},  {&Globals::SysTipSXTHNotSh, "SXTH", false},
        {&Globals::SysTipCKDBNotSh, "CKDB", false},  {&Globals::SysTipCKJHNotSh, "CKJH", false},
        {&Globals::SysTipCKTHNotSh, "CKTH", false},  {&Globals::SysTipSPRKNotSh, "SPRK", false},
        {&Globals::SysTipSPCKNotSh, "SPCK", false},  {&Globals::SysTipKCPDNotSh, "KCPD", false},
        {&Globals::SysTipSXSKNotSh, "SXSK", false},  {&Globals::SysTipJHFKNotSh, "JHFK", false},
        {&Globals::SysTipSXCHNoPay, "SXCH", true},   {&Globals::SysTipSXCHDNotSh, "SXCHD", false},
        {&Globals::SysTipCKJHDNotSh, "CKJHD", false}, {&Globals::SysTipSXTHNoPay, "SXTH", true},
        {&Globals::SysTipCKJHNoPay, "CKJH", true},   {&Globals::SysTipCKTHNoPay, "CKTH", true},
    };
    for (const Counter &k : counters) {
        const QString table = QString::fromLatin1(k.table);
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
        G.*k.value = q.next() ? q.toInt(QStringLiteral("Rec")) : 0;
    }
}
