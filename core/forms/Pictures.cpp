/*
 * Turns a toolbar button's name and caption into an icon. operationPicture maps the pair to a
 * theme icon name, and themed loads that icon, calling install first so that the search paths and
 * theme are set before the lookup. Misses fall back in order: caption table, name table, the
 * theme's "unknown" icon, then a drawn tile. The tables and the tile are built once and kept for
 * the process.
 */
#include "core/forms/Pictures.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace Pictures {

namespace {

// Keys match exactly, case included, which is why both btnSh and btnSH are listed. A name not
// found yields a null string, which themed answers with its fallback.
const QHash<QString, QString> &operations()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("btnAdd"), QStringLiteral("document-new")},
        {QStringLiteral("btnAddSub"), QStringLiteral("list-add")},
        {QStringLiteral("btnMod"), QStringLiteral("document-edit")},
        {QStringLiteral("btnDel"), QStringLiteral("edit-delete")},
        {QStringLiteral("btnView"), QStringLiteral("document-preview")},
        {QStringLiteral("btnRefresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("btnExcel"), QStringLiteral("document-export-table")},
        {QStringLiteral("btnPrint"), QStringLiteral("document-print")},
        {QStringLiteral("btnSh"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("btnSH"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("btnNoSh"), QStringLiteral("document-revert")},
        {QStringLiteral("btnClose"), QStringLiteral("application-exit")},
        {QStringLiteral("btnSet"), QStringLiteral("configure")},
        {QStringLiteral("btnFirst"), QStringLiteral("go-first")},
        {QStringLiteral("btnUp"), QStringLiteral("go-previous")},
        {QStringLiteral("btnNext"), QStringLiteral("go-next")},
        {QStringLiteral("btnLast"), QStringLiteral("go-last")},
        {QStringLiteral("btnSave"), QStringLiteral("document-save")},
        {QStringLiteral("btnSearch"), QStringLiteral("edit-find")},
        {QStringLiteral("btnFind"), QStringLiteral("edit-find")},
        {QStringLiteral("btnCount"), QStringLiteral("view-statistics")},
        {QStringLiteral("btnState"), QStringLiteral("view-filter")},
        {QStringLiteral("btnAll"), QStringLiteral("view-list-details")},
        {QStringLiteral("btnShed"), QStringLiteral("edit-select-all")},
        {QStringLiteral("btnNotSh"), QStringLiteral("emblem-important")},
        {QStringLiteral("btnDHState"), QStringLiteral("view-task")},
        {QStringLiteral("btnImport"), QStringLiteral("document-import")},
        {QStringLiteral("BitBtn1"), QStringLiteral("tools-check-spelling")},
        {QStringLiteral("BitBtn2"), QStringLiteral("view-barcode")},
    };
    return table;
}

// Operations whose caption says more than the button's name: the pages reuse the names
// btnPrint and ToolButton1..3 for operations of their own.
const QHash<QString, QString> &captions()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("导入"), QStringLiteral("document-import")},
        {QStringLiteral("审核"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("去审"), QStringLiteral("document-revert")},
        {QStringLiteral("删除"), QStringLiteral("edit-delete")},
        {QStringLiteral("重算余额"), QStringLiteral("format-currency")},
        {QStringLiteral("重算库存"), QStringLiteral("view-calendar-tasks")},
        {QStringLiteral("修改成本"), QStringLiteral("document-edit-sign")},
        {QStringLiteral("全选"), QStringLiteral("edit-select-all")},
        {QStringLiteral("清选"), QStringLiteral("edit-select-none")},
    };
    return table;
}

// Drawn when the theme lacks a name (or is missing): a plain grey tile.
QIcon neutral()
{
    // Painted on first use, not at start-up, since a QPixmap needs a running QGuiApplication.
    static const QIcon icon = [] {
        QPixmap pm(48, 48);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 128, 140), 3));
        p.setBrush(QColor(214, 219, 226));
        p.drawRoundedRect(QRectF(6, 6, 36, 36), 6, 6);
        return QIcon(pm);
    }();
    return icon;
}

} // namespace

void install()
{
    // The static initialiser runs the lambda once, so themed can call install for each icon at
    // little cost, and theme settings changed later by other code are not overwritten.
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QString system = QStringLiteral("/usr/share/icons");
        if (!paths.contains(system))
            paths.append(system);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QString::fromLatin1(ThemeName));
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        return true;
    }();
    Q_UNUSED(done);
}

QIcon themed(const QString &name)
{
    install();
    // Tested first because fromTheme gives a null icon for a name the theme lacks, which would
    // leave the button without a picture.
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    if (QIcon::hasThemeIcon(QStringLiteral("unknown")))
        return QIcon::fromTheme(QStringLiteral("unknown"));
    return neutral();
}

// The caption wins over the name: btnPrint captioned 导入 gets document-import, not document-print.
// A caption missing from the table, such as 新增, falls through to the button name, so btnAdd gives
// document-new.
QString operationPicture(const QString &buttonName, const QString &caption)
{
    QString text = caption.trimmed();
    // Cuts off a mnemonic: 审核(&S) has "(&" at index 2, so the first 2 characters, 审核, remain. A
    // caption that starts with "(&" is left whole, as cutting at 0 would empty it.
    const qsizetype amp = text.indexOf(QLatin1String("(&"));
    if (amp > 0)
        text = text.left(amp);
    const QString byCaption = captions().value(text);
    return byCaption.isEmpty() ? operations().value(buttonName) : byCaption;
}

} // namespace Pictures
