#include "basicdata/TfrmGroup.h"
#include "basicdata/TfrmZlBank.h"
#include "basicdata/TfrmZlCustomClass.h"
#include "basicdata/TfrmZlEmployeeClass.h"
#include "basicdata/TfrmZlFeeClass.h"
#include "basicdata/TfrmZlSpInfoClass.h"
#include "basicdata/TfrmCustomPrice.h"
#include "basicdata/TfrmZlCKInfo.h"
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
    bindPage<TfrmZlBank>(QStringLiteral("mmBank"));
    bindPage<TfrmZlFeeClass>(QStringLiteral("mmFeeClass"));
    bindPage<TfrmZlSpInfoClass>(QStringLiteral("mmSpClass"));
    bindPage<TfrmZlCustomClass>(QStringLiteral("mmCustomClass"));
    bindPage<TfrmZlEmployeeClass>(QStringLiteral("mmEmpClass"));
    // The lookup lists open modally, each with its kind.
    const struct { const char *item; int kind; } lookups[] = {
        {"mmColor", 1}, {"mmPinPai", 2}, {"mmkg", 3}, {"mmInOutType", 4}, {"mmMoneyType", 5}, {"mmDW", 6}};
    for (const auto &l : lookups) {
        const int kind = l.kind;
        bindCommand(QString::fromLatin1(l.item), [this, kind] {
            TfrmGroup dlg(this);
            dlg.ShowME(kind);
        });
    }
    bindPage<TfrmZlCKInfo>(QStringLiteral("mmCkInfo"));
    bindPage<TfrmCustomPrice>(QStringLiteral("mmCustomPrice"));
    bindPage<TfrmZlSp>(QStringLiteral("mmSpInfo"));
}
