/*
 * Connects the concrete dialogs and windows to the hooks through which lower layers reach them.
 * installScreens() must run before Startup::start(), which reads the login, account-set and
 * main-window hooks; Startup::run() keeps that order.
 */
#include "shell/Screens.h"
#include "basicdata/InstallPickers.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pictures.h"
#include "core/forms/SystemDialogs.h"
#include "core/forms/ReportPrinting.h"
#include "core/data/Tdm.h"
#include "shell/Startup.h"
#include "shell/TfrmLogin.h"
#include "shell/TfrmNetConfig.h"
#include "shell/TfrmSelectDB.h"
#include "shell/TfrmMain.h"

void installScreens()
{
    // Each screen adds its line here as it comes into being.
    Startup::screens().login = &TfrmLogin::run;
    Startup::screens().chooseAccountSet = &TfrmSelectDB::choose;
    Tdm::setNetConfigDialog(&ShowNetConfig);
    installSystemDialogs();
    Pictures::install();
    installPickers();
    installOwnMessageBox();
    ReportPrinting::install();
    Startup::screens().createMainWindow = [] { return TfrmMain::createWithHomePage(); };
}
