#pragma once
#include "core/system/Globals.h"
#include "core/forms/PageHost.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <typeinfo>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QStatusBar;
class QTabBar;
class QTimer;

// The main window: the pages of the program as maximised child windows with a tab each,
// the main menu, the status bar and the reminder panel.
class TfrmMain : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The run's main window, freed when it closes, with the home page as its first page; shown.
    static TfrmMain *createWithHomePage();

    // PageHost
    void CloseMPISheet(int tag) override;
    QWidget *hostWindow() override { return this; }
    QWidget *clientArea() override;
    int addPage(QWidget *page) override;

    // Opens the one page of class T, or brings the open one to the front. Null when the page
    // could not be created (the reason has been shown).
    template <class T>
    T *ShowMPIForm()
    {
        // Keyed by the C++ type, so a page class that forgets Q_OBJECT is still a class of its own.
        return static_cast<T *>(showPage(QString::fromLatin1(typeid(T).name()), [] { return new T(); }));
    }
    // The same keyed by the page's class name; create makes a new page (it may throw).
    QWidget *showPage(const QString &className, const std::function<QWidget *()> &create);
    // The open page of a class, or null.
    QWidget *openPage(const QString &className) const;
    template <class T>
    T *openPage() const
    {
        return static_cast<T *>(openPage(QString::fromLatin1(typeid(T).name())));
    }

    QMenuBar *MainMenu() const { return m_menu; }
    // The item of the main menu with this name (rights key, case-insensitive), or null.
    QAction *menuItem(const QString &name) const;
    // Runs the item's command like choosing it in the menu; an item the operator's rights
    // disabled answers with the refusal box instead. Unknown names do nothing.
    void clickMenuItem(const QString &name, const QString &deniedText = QString());

    // Binds a menu item to opening a page class (the commands of later pages add themselves).
    template <class T>
    void bindPage(const QString &itemName)
    {
        bindCommand(itemName, [this] { ShowMPIForm<T>(); });
    }
    void bindCommand(const QString &itemName, std::function<void()> command);

    // Tabs and pages, in tab order.
    QTabBar *tabs() const { return m_tabs; }
    QWidget *pageAt(int index) const;
    // The tag of an open page's tab; 0 when the page has none.
    int tagOf(const QWidget *page) const;

    // Closes every page but the home page.
    void CloseAllPages();

    // Reminder panel: the show steps (hidden, then growing when a counter is above 0).
    void ShowSysTip();
    void Timer1Timer();
    QFrame *reminderPanel() const { return m_panel; }
    QTimer *reminderTimer() const { return m_timer; }

    // How restart starts the program again and ends this run; tests replace them (a null quit
    // keeps the program's own: the event loop ends without closing the windows again).
    static void setRestartHooks(std::function<bool(const QString &program)> launch,
                                std::function<void()> quit = {});
    // What opens the manual (tests put their own).
    static void setManualOpener(std::function<bool(const QString &)> open);

    static inline const QString DeniedText =
        QStringLiteral("对不起，您没有查看该应用的权限，请与管理员联系。");

    // The first-paint work, once per run: the stock-warning list when StartWarning is on and
    // some stock row lies outside its limits. The first paint asks for it after painting.
    void FormPaint();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct PageEntry {
        QPointer<QWidget> page;
        QPointer<QMdiSubWindow> window;
        QString className;
    };

    void buildStatusBar();
    void buildReminderPanel();
    void installCommands();
    void installPageCommands();
    // The title names the company of the open book.
    void showCompanyInTitle();
    void installMoneyPageCommands();   // shell/MoneyPageCommands.cpp
    void MainPageChange(int index);
    void MainPageDoubleClick(int index);
    void activateTab(int index);
    int tabIndexOfTag(int tag) const;
    void removePage(int tag);
    void runCommand(const QString &itemName);
    void restart();
    bool m_restarting = false;   // the exit dialog has had its say: closing asks no more
    void openManual();
    void noMoreReminders();
    void refreshReminders();
    void placeReminderPanel();
    void showStartTip();

    QMdiArea *m_mdi = nullptr;
    QTabBar *m_tabs = nullptr;
    QMenuBar *m_menu = nullptr;
    QFrame *m_panel = nullptr;
    QTimer *m_timer = nullptr;
    struct Reminder {
        QString name;   // the counter in G.SysTipCounts
        QLabel *count;
    };
    QList<Reminder> m_counts;
    int m_panelFullHeight = 0;   // the panel's height once it has slid in
    QHash<QString, std::function<void()>> m_commands;   // upper-cased item name -> command
    QHash<int, PageEntry> m_pages;        // tag -> page
    QHash<QString, int> m_openByClass;    // class name -> tag
    int m_nextTag = 1;
    bool m_painted = false;
};
