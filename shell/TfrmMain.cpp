/*
 * Builds and runs the main window: menu bar, a tab strip above an MDI area, status bar and a
 * reminder panel that slides open. Menu items, reminder counts and the start tip's request for the
 * manual all go through a menu action's object name to a table of bound commands. A tag ties
 * together a page's tab, its MDI subwindow and its class name; addPage() and showPage() set up
 * these records and removePage() undoes them. The first paint queues the stock warning and the
 * start tip. Closing asks the exit dialog, except late in a restart.
 */
#include "shell/TfrmMain.h"
#include "core/text/Common.h"
#include "core/system/Dialogs.h"
#include "core/system/IniFile.h"
#include "core/forms/MsgBox.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmBaseManager.h"
#include "core/bill/BillTypes.h"
#include "shell/MainMenuTable.h"
#include "shell/Startup.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmStartTip.h"
#include "shell/TfrmUI.h"
#include "warehouse/TfrmShowStockWarning.h"

#include <map>
#include <array>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// The detached process lives on after this one ends. The result tells restart() whether the start
// worked.
std::function<bool(const QString &)> g_launch = [](const QString &program) {
    return QProcess::startDetached(program, {});
};
// Not quit(): in Qt 6 it closes every window first, and the main window's close would show
// the exit dialog a second time, whose "X" would keep this run alive beside the new one.
void endRun() { QCoreApplication::exit(0); }
std::function<void()> g_quit = endRun;
std::function<bool(const QString &)> g_openManual = [](const QString &file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};

constexpr int PanelWidth = 257;
constexpr int PanelStep = 10;

// A label that answers a left click, for the reminder counts and links.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, and only inside the label, so dragging off before letting go cancels the
    // click.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onClick)
            m_onClick();
        QLabel::mouseReleaseEvent(e);
    }

private:
    std::function<void()> m_onClick;
};

// The reminder panel is laid out by coordinates, not by a layout. The parent owns the label, so
// callers may drop the returned pointer.
QLabel *plainLabel(const QString &text, QWidget *parent, const QColor &color, const QRect &geometry,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(align);
    l->setGeometry(geometry);
    return l;
}

void styleLink(QLabel *l, const QColor &color)
{
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

// A count keeps its place in the panel: one too wide for its box is set smaller until it
// shows whole (a five-year book's unsettled bills run to five digits and more).
void setCount(QLabel *l, int n)
{
    const QString text = QString::number(n);
    // Starts from the parent's font, not the label's own, so a count that was shrunk grows back
    // when its number gets shorter.
    QFont f = l->parentWidget()->font();
    f.setUnderline(true);
    // A font sized in pixels reports a point size of -1, and the loop below needs a positive one
    // to work down from.
    if (f.pointSizeF() <= 0)
        f.setPointSizeF(9);
    // Shrinks by half a point at a time and stops at 4 points even if the text is still too wide.
    // In the panel's 30 pixel boxes the number has to fit in 28.
    while (f.pointSizeF() > 4 && QFontMetricsF(f).horizontalAdvance(text) > l->width() - 2)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    l->setFont(f);
    l->setText(text);
}

// An empty text leaves just the general sentence, as for an exception of unknown type.
QString failureText(const char *what)
{
    return QStringLiteral("打开窗体失败。") + QString::fromUtf8(what);
}

} // namespace

void TfrmMain::setManualOpener(std::function<bool(const QString &)> open)
{
    g_openManual = std::move(open);
}

// An empty quit brings back endRun. launch is stored as given and must be callable, since
// restart() calls it without a test.
void TfrmMain::setRestartHooks(std::function<bool(const QString &)> launch, std::function<void()> quit)
{
    g_launch = std::move(launch);
    g_quit = quit ? std::move(quit) : std::function<void()>(endRun);
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));

    m_menu = MainMenuTable::buildMenuBar(this);
    setMenuBar(m_menu);
    // The search goes down into submenus. Separators, entries that open a submenu and unnamed
    // actions have no command to run and are passed over.
    for (QAction *a : m_menu->findChildren<QAction *>()) {
        if (a->isSeparator() || a->menu() || a->objectName().isEmpty())
            continue;
        // The name is captured, not the command: runCommand() looks it up at the click, so
        // commands may be bound after this loop, as installCommands() does below.
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    }

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    auto *lay = new QVBoxLayout(client);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_tabs = new QTabBar(client);
    m_tabs->setObjectName(QStringLiteral("MainPage"));
    m_tabs->setFixedHeight(22);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    lay->addWidget(m_tabs);
    m_mdi = new QMdiArea(client);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lay->addWidget(m_mdi, 1);
    setCentralWidget(client);
    // Answers tabs changed by the user. Code that changes tabs blocks this signal and calls
    // MainPageChange() itself where needed.
    connect(m_tabs, &QTabBar::currentChanged, this, &TfrmMain::MainPageChange);
    connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, &TfrmMain::MainPageDoubleClick);

    buildStatusBar();
    buildReminderPanel();
    installCommands();

    showCompanyInTitle();

    // From here PageHost::instance() gives this window; the destructor withdraws it.
    PageHost::setInstance(this);

    // Works on the finished menu bar. A failure is shown and the window still opens.
    if (dm) {
        try {
            dm->MenuPop(m_menu);
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()), QStringLiteral("系统错误"));
        }
    }
}

// The window deletes itself when a close is accepted, so the caller must not delete it after that.
// The home page is opened before the window is shown.
TfrmMain *TfrmMain::createWithHomePage()
{
    auto *w = new TfrmMain();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->ShowMPIForm<TfrmUI>();
    w->showMaximized();
    return w;
}

TfrmMain::~TfrmMain()
{
    // Children go after this point; none of their signals may reach the half-destroyed window.
    m_tabs->disconnect(this);
    m_timer->stop();
    // Withdraws just its own registration; another window that has registered since keeps its
    // place.
    if (PageHost::instance() == this)
        PageHost::setInstance(nullptr);
}

// The texts are taken from G once, when the window is built, so the sign-in must have filled the
// operator and account set by then.
void TfrmMain::buildStatusBar()
{
    auto *sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sbMain"));
    sb->setFixedHeight(24);
    sb->setSizeGripEnabled(false);
    const struct {
        const char *name;
        int width;
        QString text;
    } panels[] = {
        {"sbMainDBName", 200, QStringLiteral("当前帐套：") + G.LoginDBName},
        {"sbMainUser", 200,
         QStringLiteral("操作员：[") + G.LoginUserCode + QStringLiteral("]") + G.LoginUserName},
        {"sbMainVersion", 200,
         QStringLiteral("程序版本号：") + GetFileVersionText(QCoreApplication::applicationFilePath())},
        {"sbMainEdition", 100,
         G.DBType == Globals::Single ? QStringLiteral("单机版") : QStringLiteral("网络版")},
    };
    for (const auto &p : panels) {
        auto *l = new QLabel(p.text, sb);
        l->setObjectName(QString::fromLatin1(p.name));
        l->setFixedWidth(p.width);
        sb->addWidget(l);
    }
    setStatusBar(sb);
}

// Builds the panel hidden and with no height. ShowSysTip() fills in the counts and starts the
// timer, which opens the panel up to m_panelFullHeight.
void TfrmMain::buildReminderPanel()
{
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setLineWidth(2);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(pal);
    m_panel->resize(PanelWidth, 0);
    m_panel->hide();

    // Leaves the 2 pixel frame free on both sides: 257 - 4 = 253.
    const int inner = PanelWidth - 4;
    auto *head = new QFrame(m_panel);
    head->setObjectName(QStringLiteral("Panel2"));
    head->setGeometry(2, 2, inner, 25);
    head->setAutoFillBackground(true);
    QPalette hp = head->palette();
    hp.setColor(QPalette::Window, QColor(235, 235, 235));
    head->setPalette(hp);
    plainLabel(QStringLiteral("系统提醒"), head, Qt::darkGray, QRect(8, 0, 120, 25));
    auto *close = new QPushButton(QStringLiteral("X"), head);
    close->setObjectName(QStringLiteral("btnTipClose"));
    close->setFlat(true);
    close->setGeometry(inner - 26, 1, 24, 23);
    connect(close, &QPushButton::clicked, this, [this] {
        m_timer->stop();
        m_panel->hide();
    });

    // Each bill type's counters in its section and on its side: caption, count (a click opens
    // its list page) and "笔"; each side of a section lists its counters in registration order,
    // and sections (sales, purchasing, warehouse, money, orders) stand a little apart.
    struct Entry {
        BillDef::Reminder reminder;
        QString item;
    };
    // The map orders the sections by number; the two array places are the left and the right side.
    std::map<int, std::array<std::vector<Entry>, 2>> sections;
    // The clamp sends a column below 0 to the left side and one above 1 to the right, so the array
    // index stays valid.
    for (const BillDef &d : BillTypes::all())
        for (const BillDef::Reminder &r : d.reminders)
            sections[r.section][size_t(std::clamp(r.column, 0, 1))].push_back({r, d.menuName});
    const QColor grey(96, 96, 96);
    // The loop adds 22 before each row, so the first row lands at 32, below the head, which ends
    // at 27.
    int y = 32 - 22;
    bool first = true;
    for (const auto &[section, sides] : sections) {
        if (!first)
            y += 6;
        first = false;
        // The longer side sets the number of rows; the shorter side leaves its remaining cells
        // blank.
        const size_t rows = std::max(sides[0].size(), sides[1].size());
        for (size_t row = 0; row < rows; ++row) {
            y += 22;
            for (size_t side = 0; side < 2; ++side) {
                if (row >= sides[side].size())
                    continue;
                const Entry &e = sides[side][row];
                // The sides start at 8 and 132. A cell is 76 + 30 + 14 = 120 wide, which leaves 4
                // pixels between them.
                const int x = 8 + int(side) * 124;
                plainLabel(e.reminder.caption, m_panel, grey, QRect(x, y, 76, 20));
                // Copied for the lambda, because the entry lives in a local map that is gone by
                // the time of the click.
                const QString item = e.item;
                auto *count = new ClickLabel(QStringLiteral("0"), m_panel, [this, item] { clickMenuItem(item); });
                count->setObjectName(QStringLiteral("lbl") + e.reminder.name);
                count->setGeometry(x + 76, y, 30, 20);
                count->setAlignment(Qt::AlignCenter);
                styleLink(count, Qt::red);
                plainLabel(QStringLiteral("笔"), m_panel, grey, QRect(x + 106, y, 14, 20));
                // The name is kept with its label so that ShowSysTip() can fetch the matching
                // count from G.
                m_counts.append({e.reminder.name, count});
            }
        }
    }
    y += 22;
    auto *noMore = new ClickLabel(QStringLiteral("不再提醒"), m_panel, [this] { noMoreReminders(); });
    noMore->setObjectName(QStringLiteral("lblNoMoreTip"));
    noMore->setGeometry(10, y + 4, 60, 18);
    styleLink(noMore, QColor(0, 128, 255));
    auto *refresh = new ClickLabel(QStringLiteral("刷新"), m_panel, [this] { refreshReminders(); });
    refresh->setObjectName(QStringLiteral("lblRefreshTip"));
    refresh->setGeometry(PanelWidth - 44, y + 4, 34, 18);
    refresh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    styleLink(refresh, QColor(0, 128, 255));

    // Two sections of 3 and 2 rows put the rows at 32, 54, 76, 104 and 126; y ends at 148 and the
    // full height is 169.
    m_panelFullHeight = y + 21;

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
}

QWidget *TfrmMain::clientArea() { return m_mdi; }

// ---------------------------------------------------------------- pages and tabs

int TfrmMain::addPage(QWidget *page)
{
    // A new tag for each page. The counter must stay clear of 0, which showPage() and tagOf() use
    // for no page.
    const int tag = m_nextTag++;
    auto *sub = new QMdiSubWindow(m_mdi);
    // The subwindow takes over the page, so deleting the subwindow later deletes the page too.
    sub->setWidget(page);
    sub->setWindowFlags(Qt::FramelessWindowHint);
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    m_mdi->addSubWindow(sub);
    // The class name stays empty here; showPage() enters it once this method has returned.
    m_pages.insert(tag, {page, sub, QString()});
    // A page of this type is told its tag, the value that CloseMPISheet() expects.
    if (auto *m = qobject_cast<TfrmBaseManager *>(page))
        m->setTag(tag);

    // The first tab in an empty bar becomes current at once, before its tag is set. Unblocked,
    // MainPageChange() would run and find no page for it.
    const QSignalBlocker block(m_tabs);
    const int index = m_tabs->addTab(page->windowTitle().trimmed());
    m_tabs->setTabData(index, tag);
    m_tabs->setCurrentIndex(index);
    try {
        sub->showMaximized();
    } catch (...) {
        // A page that fails while it is shown leaves no tab behind.
        removePage(tag);
        throw;
    }
    return tag;
}

// Goes from class name to tag and from tag to page; nullptr when either step finds nothing.
QWidget *TfrmMain::openPage(const QString &className) const
{
    const auto it = m_openByClass.constFind(className);
    if (it == m_openByClass.constEnd())
        return nullptr;
    const auto p = m_pages.constFind(*it);
    return p == m_pages.constEnd() ? nullptr : p->page.data();
}

// Keeps one page per class name: an open page is brought forward, otherwise create() makes it. A
// failure is shown to the user and gives nullptr.
QWidget *TfrmMain::showPage(const QString &className, const std::function<QWidget *()> &create)
{
    QPointer<QWidget> page = openPage(className);
    if (!page) {
        // Stays 0 until addPage() returns. If addPage() throws while showing the page, it has
        // already removed its own records, so the handlers clean up only after a later failure.
        int tag = 0;
        try {
            page = create();
            tag = addPage(page);
            m_pages[tag].className = className;
            m_openByClass.insert(className, tag);
        } catch (const std::exception &e) {
            if (tag)
                removePage(tag);
            // page is a guarded pointer: it is null when create() threw or the page is already
            // gone, and deleting null does nothing.
            delete page.data();
            ShowError(failureText(e.what()), QStringLiteral("系统错误"));
            return nullptr;
        } catch (...) {
            if (tag)
                removePage(tag);
            delete page.data();
            ShowError(failureText(""), QStringLiteral("系统错误"));
            return nullptr;
        }
    }
    // Runs for new and for already open pages alike, since addPage() selects the tab with signals
    // blocked and does not activate the page.
    for (int i = 0; i < m_tabs->count(); ++i) {
        const auto p = m_pages.constFind(m_tabs->tabData(i).toInt());
        if (p != m_pages.constEnd() && p->page == page) {
            activateTab(i);
            break;
        }
    }
    return page;
}

QWidget *TfrmMain::pageAt(int index) const
{
    if (index < 0 || index >= m_tabs->count())
        return nullptr;
    const auto p = m_pages.constFind(m_tabs->tabData(index).toInt());
    return p == m_pages.constEnd() ? nullptr : p->page.data();
}

// Gives 0 for a page that is not listed. The null test keeps a null argument from matching an
// entry whose page is null.
int TfrmMain::tagOf(const QWidget *page) const
{
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        if (page && it->page == page)
            return it.key();
    return 0;
}

int TfrmMain::tabIndexOfTag(int tag) const
{
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        if (m_tabs->tabData(i).toInt() == tag)
            return i;
    return -1;
}

// Blocks the signal and calls MainPageChange() directly, so the page comes forward exactly once,
// even when the tab is already current and Qt would send no signal.
void TfrmMain::activateTab(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return;
    {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    MainPageChange(index);
}

void TfrmMain::MainPageChange(int index)
{
    // An index without a tab reads as tag 0, which finds no entry, so the method ends here.
    const auto p = m_pages.constFind(m_tabs->tabData(index).toInt());
    if (p == m_pages.constEnd() || !p->window || !p->page)
        return;
    // Bringing a page forward is cosmetic: nothing that goes wrong here is reported.
    try {
        m_mdi->setActiveSubWindow(p->window);
        p->window->showMaximized();
        p->window->raise();
        p->page->setFocus();
    } catch (...) {
    }
}

// Asks the page to close, so the page can still refuse; the tab is not removed here. A double
// click beside the tabs gives -1 and does nothing.
void TfrmMain::MainPageDoubleClick(int index)
{
    if (QWidget *page = pageAt(index))
        page->close();
}

// Undoes addPage() and the class entry. The tab index is looked up first, because the steps below
// remove what it is found by.
void TfrmMain::removePage(int tag)
{
    const int index = tabIndexOfTag(tag);
    const PageEntry entry = m_pages.take(tag);
    // The class entry goes only if it still points at this tag, so a newer page of the same class
    // keeps its own.
    if (!entry.className.isEmpty() && m_openByClass.value(entry.className) == tag)
        m_openByClass.remove(entry.className);
    if (index >= 0) {
        const QSignalBlocker block(m_tabs);
        m_tabs->removeTab(index);
    }
    // Hidden now but deleted later, from the event loop, since the call may come from inside the
    // page that this window holds.
    if (entry.window) {
        entry.window->hide();
        entry.window->deleteLater();
    }
    // The left neighbour comes forward, even if the closed tab was not the current one: closing
    // index 3 shows index 2. After the first tab, the one the bar made current is activated.
    if (index > 0)
        activateTab(index - 1);
    else if (m_tabs->count() > 0)
        activateTab(m_tabs->currentIndex());
}

// An unknown tag is ignored, so a second call for the same page neither removes anything nor
// switches tabs.
void TfrmMain::CloseMPISheet(int tag)
{
    if (tabIndexOfTag(tag) < 0 && !m_pages.contains(tag))
        return;
    removePage(tag);
}

// The pages are collected first because closing one can remove its tab and shift the others. The
// guarded pointers skip a page that went away meanwhile, and a page that refuses stays open.
void TfrmMain::CloseAllPages()
{
    QList<QPointer<QWidget>> pages;
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        pages.append(pageAt(i));
    for (const QPointer<QWidget> &p : pages)
        if (p)
            p->close();
}

// ---------------------------------------------------------------- menu commands

QAction *TfrmMain::menuItem(const QString &name) const
{
    // Searches submenus too and ignores case; the first match counts.
    for (QAction *a : m_menu->findChildren<QAction *>())
        if (!a->isSeparator() && a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

// Acts like a click by the user. trigger() does nothing on a disabled action, so that case is
// answered with a message: deniedText, or the standard text if it is empty. An unknown name is
// ignored.
void TfrmMain::clickMenuItem(const QString &name, const QString &deniedText)
{
    QAction *a = menuItem(name);
    if (!a)
        return;
    if (!a->isEnabled()) {
        ShowInfo(deniedText.isEmpty() ? DeniedText : deniedText, QStringLiteral("友情提示"));
        return;
    }
    a->trigger();
}

// Upper-cased here and in runCommand(), so a name's case in the menu need not match the one used
// for binding.
void TfrmMain::bindCommand(const QString &itemName, std::function<void()> command)
{
    m_commands.insert(itemName.toUpper(), std::move(command));
}

// A menu item with no bound command, or an empty one, does nothing.
void TfrmMain::runCommand(const QString &itemName)
{
    const auto it = m_commands.constFind(itemName.toUpper());
    if (it != m_commands.constEnd() && *it)
        (*it)();
}

void TfrmMain::showCompanyInTitle()
{
    setWindowTitle(Startup::ProductName + QLatin1Char(' ')
                   + GetAppVersion(QCoreApplication::applicationFilePath()) + QStringLiteral(" - 【")
                   + G.CompanyName + QStringLiteral("】"));
}

void TfrmMain::installCommands()
{
    bindCommand(QStringLiteral("mmClose"), [this] { CloseAllPages(); });
    bindCommand(QStringLiteral("N9"), [this] { restart(); });
    // Goes through close(), so the exit dialog in closeEvent() still decides.
    bindCommand(QStringLiteral("mmOut"), [this] { close(); });
    bindCommand(QStringLiteral("N40"), [this] { openManual(); });
    installPageCommands();
    installMoneyPageCommands();
}

void TfrmMain::restart()
{
    // The exit dialog's answer does not matter: the program starts again either way. An exit
    // the operator may not choose is refused, and so is the restart.
    const QAction *out = menuItem(QStringLiteral("mmOut"));
    if (out && !out->isEnabled()) {
        // The item is disabled here, so this shows the denial text and closes nothing.
        clickMenuItem(QStringLiteral("mmOut"));
        return;
    }
    // The window and the run outlive the exit dialog until the new run has started: a start
    // that fails is said, and this run goes on.
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    setAttribute(Qt::WA_DeleteOnClose, false);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Taken before the exit dialog: its backup closes the book, which this run opens again
    // should the new one not start.
    const bool wasOpen = dm && dm->ADOCon.isOpen();
    const db::ConnectParams params = wasOpen ? dm->ADOCon.params() : db::ConnectParams{};
    clickMenuItem(QStringLiteral("mmOut"));
    // Set only after the exit dialog, which closeEvent() would otherwise skip. From here on a
    // close is accepted without asking.
    m_restarting = true;
    if (dm)
        dm->ADOCon.close();
    const bool started = g_launch(QCoreApplication::applicationFilePath());
    // Both settings are put back whether or not the new run started.
    setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
    if (started) {
        // m_restarting stays true on this path, so a close that still arrives on the way out
        // brings no second dialog.
        g_quit();
        return;
    }
    m_restarting = false;
    // Reopens only a book that was open before, and sets its time-out again. If that fails too,
    // the error is shown and this run stays up without it.
    if (wasOpen) {
        try {
            dm->ADOCon.open(params);
            dm->SetDBTimeOut();
        } catch (const db::DbError &e) {
            ShowError(e.message(), QStringLiteral("错误提示"));
        }
    }
    // A close accepted in the exit dialog has hidden the window, so it must be shown again.
    show();
    ShowError(QStringLiteral("无法重新启动本软件，请关闭后手动启动。"), QStringLiteral("错误提示"));
}

void TfrmMain::openManual()
{
    // The file name is appended directly, so AppDir must end with a separator.
    const QString file = G.HelpFile.isEmpty() ? G.AppDir + QStringLiteral("Manual.html") : G.HelpFile;
    // Without the file or a browser to open it, the user is told where the manual is.
    const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (!QFileInfo::exists(file))
        ShowWarning(QStringLiteral("找不到操作手册：") + path, QStringLiteral("系统警告"));
    else if (!g_openManual(file))
        ShowInfo(QStringLiteral("无法打开浏览器显示操作手册，请用浏览器打开：") + path, QStringLiteral("友情提示"));
}

// ---------------------------------------------------------------- reminder panel

void TfrmMain::ShowSysTip()
{
    // Back to no height first, so each call slides the panel open anew and a call with nothing to
    // tell leaves it hidden.
    m_panel->hide();
    m_panel->resize(PanelWidth, 0);
    m_timer->stop();
    // Any value but 0 turns the reminders off; noMoreReminders() writes 1 to the settings.
    if (G.SysTip != 0)
        return;
    // One count above 0 is enough to open the panel, which then shows all counts, zeros included.
    bool any = false;
    for (const Reminder &r : m_counts)
        any = any || G.sysTip(r.name) > 0;
    if (!any)
        return;
    for (const Reminder &r : m_counts)
        setCount(r.count, G.sysTip(r.name));
    m_panel->show();
    m_panel->raise();
    m_timer->start();
}

// Opens the panel by 10 pixels a tick. A full height of 169 is passed at 170, after 17 ticks of 80
// ms or about 1.4 seconds, and the next tick stops the timer.
void TfrmMain::Timer1Timer()
{
    if (m_panel->height() >= m_panelFullHeight) {
        m_timer->stop();
        return;
    }
    m_panel->resize(PanelWidth, m_panel->height() + PanelStep);
    placeReminderPanel();
}

// Called on each tick because the panel grows upwards from a fixed lower edge. In a frame of 1000
// by 700 with the 24 pixel status bar, a panel 170 high goes to x 723, y 466.
void TfrmMain::placeReminderPanel()
{
    const QRect outer = frameGeometry();
    m_panel->move(outer.width() - m_panel->width() - 20,
                  outer.height() - m_panel->height() - statusBar()->height() - 40);
    m_panel->raise();
}

void TfrmMain::noMoreReminders()
{
    // Takes effect from the next start; this run only hides the panel.
    IniFile ini(G.settingsPath());
    ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("SysTip"), 1);
    if (!ini.save())
        ShowWarning(QStringLiteral("保存设置失败：") + ini.errorString(), QStringLiteral("系统警告"));
    // G.SysTip is left as it was, so a later ShowSysTip() in this run can open the panel again.
    m_timer->stop();
    m_panel->hide();
}

// If the counts cannot be read, the error is shown and the panel opens with those G still holds.
void TfrmMain::refreshReminders()
{
    if (dm) {
        try {
            dm->GetSysTip();
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()), QStringLiteral("系统错误"));
        }
    }
    ShowSysTip();
}

// ---------------------------------------------------------------- window events

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // these do not restart the panel.
    if (!event->spontaneous())
        ShowSysTip();
}

bool TfrmMain::event(QEvent *event)
{
    // The stock warnings and then the start tip follow the first paint: a modal window cannot
    // open inside a paint, so they are queued until it completes.
    if (event->type() == QEvent::Paint && !m_painted) {
        // Set before the call is queued, so further paints do not queue it again.
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            // Opens its list modally, so the start tip waits until that list is closed.
            FormPaint();
            if (G.FirstRun == 0) {
                G.FirstRun = 1;
                showStartTip();
            }
        });
    }
    return QMainWindow::event(event);
}

// The manual is opened through its menu item, so a disabled item gives the denial text instead.
void TfrmMain::showStartTip()
{
    TfrmStartTip tip;
    tip.exec();
    if (tip.manualWanted())
        clickMenuItem(QStringLiteral("N40"));
}

void TfrmMain::FormPaint()
{
    if (G.StartWarningPending != 1 || !dm)
        return;
    // Cleared before the query, so a failed check or an empty result is not tried again on a later
    // call.
    G.StartWarningPending = 0;
    try {
        if (!dm->IfShowStockWarning())
            return;
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }
    TfrmShowStockWarning list(this);
    list.exec();
}

// Asks the exit dialog and ignores the event unless closeFlag() is set, which keeps the window
// open. restart() skips the question once its own pass through the dialog is over.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (m_restarting) {
        event->accept();
        return;
    }
    TfrmClose dialog;
    dialog.exec();
    if (dialog.closeFlag())
        event->accept();
    else
        event->ignore();
}
