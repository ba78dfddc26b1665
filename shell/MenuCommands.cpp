#include "shell/TfrmMain.h"
#include "shell/TfrmUserManager.h"

// The main-menu items that open a page or a dialog: one line per item,
// e.g. bindPage<TfrmZlSp>(QStringLiteral("mmSpInfo")). Items without a line do nothing yet.
void TfrmMain::installPageCommands()
{
    bindPage<TfrmUserManager>(QStringLiteral("mmOperMan"));
}
