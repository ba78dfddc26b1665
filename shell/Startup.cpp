/*
 * Takes the program from application settings to the message loop. run() prepares the application,
 * installs the screens and calls start(), which reads the storage flags, lets the user choose an
 * account set where needed, connects the data module, asks for the login and opens the main
 * window. The steps share their results through the global G, and the first one that fails ends
 * the start with its own outcome.
 */
#include "shell/Startup.h"
#include "core/text/Formats.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Tdm.h"
#include "shell/AllTables.h"
#include "shell/Screens.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace Startup {

Screens &screens()
{
    static Screens s;
    return s;
}

void prepareApplication(QApplication &app)
{
    app.setApplicationName(ProductName);
    app.setApplicationDisplayName(ProductName);
    app.setApplicationVersion(QStringLiteral(VARNEL_VERSION));
    app.setQuitOnLastWindowClosed(true);
    // Qt's tool-tips already stay up ten seconds before they hide.
    Formats::apply();
}

// The file name is appended directly, so appDir must end with a path separator. Without the SysSet
// section both flags keep the defaults of StorageFlags.
StorageFlags readStorageFlags(const QString &appDir)
{
    StorageFlags f;
    const IniFile ini(appDir + QStringLiteral("SysSet.ini"));
    if (ini.sectionExists(QStringLiteral("SysSet"))) {
        f.MultiDB = ini.readInteger(QStringLiteral("SysSet"), QStringLiteral("MultiDB"), 326);
        f.DBType = Globals::storageMode(ini.readInteger(QStringLiteral("SysSet"), QStringLiteral("DBType"), 326));
    }
    return f;
}

namespace {

// Until the real main window is installed: an honest frame naming the open account set.
QWidget *plainMainWindow()
{
    auto *w = new QMainWindow;
    w->setObjectName(QStringLiteral("frmMain"));
    w->setWindowTitle(ProductName);
    auto *label = new QLabel(QStringLiteral("已打开账套：%1").arg(G.LoginDBName));
    label->setAlignment(Qt::AlignCenter);
    w->setCentralWidget(label);
    w->statusBar()->showMessage(QStringLiteral("账套：%1").arg(G.LoginDBName));
    // The window frees itself when closed. With quitOnLastWindowClosed set, closing it as the last
    // window also ends the message loop.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(1024, 700);
    w->show();
    return w;
}

} // namespace

Outcome start()
{
    declareAccountSetSchema();
    G.AppDir = executableDir();
    const StorageFlags flags = readStorageFlags(G.AppDir);
    G.MultiDB = flags.MultiDB;
    G.DBType = flags.DBType;
    if (G.DBType == Globals::Network)
        G.MultiDB = Globals::Network;

    bool proceed = false;
    // Either flag set to Network leads to the chooser. If no chooser is installed, that counts as
    // a refusal, whereas a missing login hook further down is simply passed over.
    if (flags.MultiDB == Globals::Network || flags.DBType == Globals::Network) {
        proceed = screens().chooseAccountSet ? screens().chooseAccountSet() : false;
    } else {
        proceed = true;
        G.LoginDBName = QStringLiteral("默认账套");
    }
    if (!proceed)
        return Outcome::NoAccountSet;

    // An existing data module is reused; a new one is parented to the application, which deletes
    // it.
    if (!dm)
        dm = new Tdm(qApp);
    if (!dm->DataModuleCreate())
        return Outcome::ConnectFailed;

    if (screens().login && !screens().login())
        return Outcome::LoginCancelled;

    if (screens().createMainWindow)
        screens().createMainWindow();
    else
        plainMainWindow();
    return Outcome::Running;
}

int run(QApplication &app)
{
    prepareApplication(app);
    installScreens();
    // A cancelled or failed start also exits with code 0, without entering the message loop.
    if (start() != Outcome::Running)
        return 0;
    return app.exec();
}

} // namespace Startup
