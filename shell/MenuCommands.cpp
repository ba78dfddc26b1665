#include "core/system/Globals.h"
#include "core/forms/MsgBox.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmNetConfig.h"
#include "shell/TfrmUserManager.h"
#include "basicdata/TfrmZlSp.h"

// The main-menu items that open a page or a dialog, one line per item. Items without a line
// do nothing yet.
void TfrmMain::installPageCommands()
{
    bindCommand(QStringLiteral("mmNetConn"), [] {
        if (G.DBType == Globals::Single) {
            ShowWarning(QStringLiteral("单机版不需要设置服务器连接信息。"), QStringLiteral("系统警告"));
            return;
        }
        ShowNetConfig();
    });
    bindCommand(QStringLiteral("mmOperMan"), [this] {
        TfrmUserManager::frmUserManager = ShowMPIForm<TfrmUserManager>();
    });
    bindPage<TfrmZlSp>(QStringLiteral("mmSpInfo"));
}
