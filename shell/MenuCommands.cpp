/*
 * Binds main-menu items to what they do: open a page, run a modal dialog, or back up, restore or
 * compact the local account set. The three file operations refuse to run in network mode, and
 * backup and restore close the database connection for as long as the file is being worked on.
 * Binding goes from fixed items to report pages and then to bill types, which take only items that
 * have no command yet, so that order matters. Commands run long after the binding function has
 * returned, so they capture values and not its locals.
 */
#include "core/system/Dialogs.h"
#include "core/bill/BillTypes.h"
#include "basicdata/TfrmGroup.h"
#include "basicdata/TfrmZlBank.h"
#include "basicdata/TfrmZlCustomClass.h"
#include "basicdata/TfrmZlEmployeeClass.h"
#include "basicdata/TfrmZlFeeClass.h"
#include "basicdata/TfrmZlSpInfoClass.h"
#include "basicdata/TfrmCustomPrice.h"
#include "basicdata/TfrmZlCKInfo.h"
#include "basicdata/TfrmZlCustom.h"
#include "basicdata/TfrmZlEmployee.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "shell/Backup.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmInitSys.h"
#include "shell/TfrmLockSys.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmModPWD.h"
#include "shell/TfrmModWenTi.h"
#include "shell/TfrmNetConfig.h"
#include "shell/TfrmSQL.h"
#include "shell/TfrmSysSet.h"
#include "shell/TfrmUserManager.h"
#include "basicdata/TfrmZlSp.h"
#include "purchasing/TfrmCKJH.h"
#include "reports/ReportPages.h"
#include "reports/TfrmReportPage.h"
#include "purchasing/TfrmCKJHD.h"
#include "purchasing/TfrmCKTH.h"
#include "production/TfrmBom.h"
#include "production/TfrmLRCH.h"
#include "production/TfrmSPCX.h"
#include "production/TfrmSPZZ.h"
#include "production/TfrmTLRK.h"
#include "sales/TfrmSXCH.h"
#include "sales/TfrmSXCHD.h"
#include "warehouse/TfrmCKDB.h"
#include "warehouse/TfrmKCPD.h"
#include "warehouse/TfrmSPCK.h"
#include "warehouse/TfrmSPRK.h"
#include "sales/TfrmSXTH.h"
#include "finance/TfrmJHFK.h"
#include "finance/TfrmRfMoney.h"
#include "finance/TfrmSXSK.h"
#include "finance/TfrmYfMoney.h"
#include "finance/TfrmYsMoney.h"
#include "finance/TfrmYsYfMoney.h"
#include "warehouse/TfrmInOutDetail.h"
#include "warehouse/TfrmInOutSum.h"
#include "warehouse/TfrmViewStock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <exception>

namespace {

// The extension is only a naming habit here: backup and restore handle the files with the SQLite
// routines. Both letter cases are listed for file systems and dialogs that tell them apart.
const QString SetFilter = QStringLiteral("Tolvane软件账套文件 (*.mdb *.MDB)");

QString setFile() { return G.setFile(); }

// Creates the folder on first use; mkpath() also succeeds when it already exists. "Backup" is
// appended directly, so AppDir has to end with a separator.
QString backupFolder()
{
    const QString dir = G.AppDir + QStringLiteral("Backup");
    QDir().mkpath(dir);
    return dir;
}

// Closes the account-set connection around a file operation and opens it again afterwards,
// whatever happened in between. A book that may have been replaced is opened as at the start:
// checked and upgraded to this build's schema.
class ConnectionPause {
public:
    // SameBook reopens with the saved parameters, for a file that was only read. AsAtStart goes
    // through the full opening, for a file that may now be another book.
    enum Reopen { SameBook, AsAtStart };
    explicit ConnectionPause(Reopen reopen = SameBook) : m_reopen(reopen)
    {
        // When nothing was open, m_wasOpen stays false and the destructor opens nothing.
        if (dm && dm->ADOCon.isOpen()) {
            // The parameters are saved before close(), as the SameBook way needs them to open the
            // same set again.
            m_params = dm->ADOCon.params();
            m_wasOpen = true;
            dm->ADOCon.close();
        }
        // Queued events, repaints included, are handled before the file work blocks the GUI
        // thread. Their handlers already find the connection closed.
        QCoreApplication::processEvents();
    }
    // Runs at the end of the enclosing block, also when the file operation throws, so the block's
    // extent decides how long the connection is down.
    ~ConnectionPause()
    {
        if (!m_wasOpen)
            return;
        // A destructor must not let an exception out, as that would end the program. A failed
        // reopening is therefore shown to the user here, and the connection stays closed.
        try {
            if (m_reopen == AsAtStart) {
                dm->ConnToAccess();
                // The restored book names its own company.
                dm->ReadCompany();
            } else
                dm->ADOCon.open(m_params);
            // Needed after either way of opening, since the connection is a new one.
            dm->SetDBTimeOut();
        } catch (const db::DbError &e) {
            ShowError(e.message(), QStringLiteral("错误提示"));
        }
    }

private:
    Reopen m_reopen;
    db::ConnectParams m_params;
    bool m_wasOpen = false;
};

// A modal dialog of the system menu, created without an owner and freed after it closes.
template <class T>
void showModal(bool reportFailure = false)
{
    // The try covers the constructor and the whole run of the dialog, so an error raised while it
    // is open is treated like one on opening.
    try {
        T dialog;
        dialog.exec();
    } catch (const std::exception &e) {
        // By default the exception goes on to whoever ran the command; only with reportFailure
        // does it end here in a message.
        if (!reportFailure)
            throw;
        Dialogs::box(Dialogs::Kind::System, QString(), QStringLiteral("打开窗体失败。"));
    }
}

// Also reached from compact() when the user chooses to back up first, so it makes all its checks
// itself.
void manualBackup()
{
    if (G.isNetwork()) {
        ShowWarning(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中备份帐套信息。"), QStringLiteral("系统警告"));
        return;
    }
    if (!QFileInfo::exists(setFile())) {
        ShowError(QStringLiteral("源数据文件已经不存在，备份数据失败，请您与开发商联系。"), QStringLiteral("错误提示"));
        return;
    }
    QString target = Dialogs::saveFileName(QStringLiteral("备份当前帐套"), backupFolder(), SetFilter);
    if (target.isEmpty())
        return;
    // A name typed without the extension gets it: "Set1" becomes "Set1.mdb", while "Set1.MDB"
    // stays as typed.
    if (!target.toLower().contains(QStringLiteral(".mdb")))
        target += QStringLiteral(".mdb");
    // Declared outside the block so the result outlives the pause. The connection is open again
    // before the message box appears and its event loop runs.
    Backup::Result r;
    {
        ConnectionPause pause;
        r = Backup::copySQLite(setFile(), target);
    }
    if (r.ok)
        ShowInfo(QStringLiteral("已成功备份当前账套。"), QStringLiteral("友情提示"));
    else
        ShowError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"), QStringLiteral("错误提示"));
}

void restore()
{
    if (G.isNetwork()) {
        ShowWarning(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套恢复。"), QStringLiteral("系统警告"));
        return;
    }
    const QString source = Dialogs::openFileName(QStringLiteral("恢复当前帐套文件"), backupFolder(), SetFilter);
    if (source.isEmpty())
        return;
    if (!QFileInfo::exists(source)) {
        ShowError(QStringLiteral("源文件不存在。"), QStringLiteral("错误提示"));
        return;
    }
    // Checked before the connection is closed and the current set is touched, so an unusable file
    // changes nothing.
    if (const Backup::Result check = Backup::checkSQLiteSet(source); !check.ok) {
        ShowError(QStringLiteral("数据恢复失败，所选文件不是有效的账套文件：") + check.reason, QStringLiteral("错误提示"));
        return;
    }
    Backup::Result r;
    {
        // The set is opened as at the start even when the restore fails, because the state of the
        // file is then not known here.
        ConnectionPause pause(ConnectionPause::AsAtStart);
        r = Backup::restoreSQLite(source, setFile());
    }
    if (r.ok)
        ShowInfo(QStringLiteral("数据恢复成功，请重新启动本软件。"), QStringLiteral("友情提示"));
    else
        ShowError(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。"), QStringLiteral("错误提示"));
}

void compact()
{
    if (G.isNetwork()) {
        ShowWarning(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套优化。"), QStringLiteral("系统警告"));
        return;
    }
    // "No" means back up first: it runs the backup and returns without compacting, so the user has
    // to choose the item again afterwards.
    if (!ShowQuestion(QStringLiteral("警告！在执行账套数据维护前，为了保证您的数据安全，推荐先备份一次数据后再执行此操作，点击【否】按钮执行数据备份，\r\n"
                                     "点击【是】按钮放弃备份数据立即执行账套数据维护。"),
                      QStringLiteral("系统询问"))) {
        manualBackup();
        return;
    }
    // The cursor and the wait window both last until the function returns, by whichever path.
    WaitCursor cursor;
    PleaseWait wait(QStringLiteral("正在整理账套数据，请稍候..."));
    // Gives the wait window a chance to paint before the blocking call below.
    QCoreApplication::processEvents();
    try {
        // No ConnectionPause here: the work goes through dm, which holds the connection. A missing
        // dm is reported as a failure.
        if (dm && dm->CompressDB(setFile()))
            ShowInfo(QStringLiteral("系统维护成功，请重新启动本软件。"), QStringLiteral("友情提示"));
        else
            ShowError(QStringLiteral("系统维护失败。"), QStringLiteral("错误提示"));
    } catch (const std::exception &e) {
        ShowWarning(QStringLiteral("失败：") + QString::fromUtf8(e.what()), QStringLiteral("系统警告"));
    }
}

} // namespace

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
        // The static pointer is set again each time the item is chosen, so it refers to the page
        // ShowMPIForm returned last.
        TfrmUserManager::frmUserManager = ShowMPIForm<TfrmUserManager>();
    });
    // The one dialog here that reports its own failure; the others pass exceptions on.
    bindCommand(QStringLiteral("mmSysSet"), [] { showModal<TfrmSysSet>(true); });
    bindCommand(QStringLiteral("mmModWen"), [] { showModal<TfrmModWenTi>(); });
    bindCommand(QStringLiteral("mmModPas"), [] { showModal<TfrmModPWD>(); });
    bindCommand(QStringLiteral("mmBackup"), [] { manualBackup(); });
    bindCommand(QStringLiteral("mmRest"), [this] {
        restore();
        // The restore reads the company again, and the title follows it. After a cancelled or
        // refused restore this merely sets the title from unchanged data.
        showCompanyInTitle();
    });
    bindCommand(QStringLiteral("mmReBuildData"), [] { compact(); });
    bindCommand(QStringLiteral("mmSQL"), [] { showModal<TfrmSQL>(); });
    bindCommand(QStringLiteral("mmClean"), [] { showModal<TfrmInitSys>(); });
    bindCommand(QStringLiteral("mmLock"), [this] {
        // What the window shows stays covered while it is locked.
        QWidget cover(this);
        cover.setObjectName(QStringLiteral("lockCover"));
        // A plain child widget paints no background by default, and the window would show through.
        // With this set, it is filled with the palette's Window colour, which is made dark below.
        cover.setAutoFillBackground(true);
        QPalette pal = cover.palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
        cover.setPalette(pal);
        // The cover is a child of the window, so its position is relative to it and rect() covers
        // it from the top left corner.
        cover.setGeometry(rect());
        cover.show();
        cover.raise();
        // Declared after the cover, so it is destroyed first and the cover goes only once the lock
        // dialog is gone.
        TfrmLockSys dialog(this);
        dialog.exec();
    });
    bindCommand(QStringLiteral("N65"), [] { showModal<TfrmAbout>(); });
    bindPage<TfrmZlCustom>(QStringLiteral("mmCustom"));
    bindPage<TfrmZlEmployee>(QStringLiteral("mmEmp"));
    bindPage<TfrmZlBank>(QStringLiteral("mmBank"));
    bindPage<TfrmZlFeeClass>(QStringLiteral("mmFeeClass"));
    bindPage<TfrmZlSpInfoClass>(QStringLiteral("mmSpClass"));
    bindPage<TfrmZlCustomClass>(QStringLiteral("mmCustomClass"));
    bindPage<TfrmZlEmployeeClass>(QStringLiteral("mmEmpClass"));
    // The lookup lists open modally, each with its kind.
    const struct { const char *item; int kind; } lookups[] = {
        {"mmColor", 1}, {"mmPinPai", 2}, {"mmkg", 3}, {"mmInOutType", 4}, {"mmMoneyType", 5}, {"mmDW", 6}};
    for (const auto &l : lookups) {
        // Copied because the array is a local that is gone when the command runs. Choosing mmkg,
        // for example, calls ShowME(3).
        const int kind = l.kind;
        bindCommand(QString::fromLatin1(l.item), [this, kind] {
            TfrmGroup dlg(this);
            dlg.ShowME(kind);
        });
    }
    bindPage<TfrmZlCKInfo>(QStringLiteral("mmCkInfo"));
    bindPage<TfrmCustomPrice>(QStringLiteral("mmCustomPrice"));
    bindPage<TfrmZlSp>(QStringLiteral("mmSpInfo"));
    bindPage<TfrmCKJHD>(QStringLiteral("mmCKDH"));
    bindPage<TfrmCKJH>(QStringLiteral("mmCKJH"));
    bindPage<TfrmCKTH>(QStringLiteral("mmCKTH"));
    bindPage<TfrmBom>(QStringLiteral("mmBOM"));
    bindPage<TfrmSPZZ>(QStringLiteral("mmZZ"));
    bindPage<TfrmSPCX>(QStringLiteral("mmCX"));
    bindPage<TfrmLRCH>(QStringLiteral("mmLRCH"));
    bindPage<TfrmTLRK>(QStringLiteral("mmTLRK"));
    bindPage<TfrmSXCHD>(QStringLiteral("mmSXDH"));
    bindPage<TfrmSXCH>(QStringLiteral("mmSXCH"));
    bindPage<TfrmSXTH>(QStringLiteral("mmSXTH"));
    // The report pages: one page class, one description per item, one instance per name.
    for (const report::ReportDef &d : ReportPages::all()) {
        const QString cls = d.className;
        bindCommand(d.menuName, [this, cls] {
            // Only the class name is captured; the description is looked up by it when the page is
            // created. The same name is the key handed to showPage().
            showPage(cls, [cls]() -> QWidget * { return new TfrmReportPage(ReportPages::byClass(cls)); });
        });
    }
    bindPage<TfrmYsMoney>(QStringLiteral("mmYsMoney"));
    bindPage<TfrmYfMoney>(QStringLiteral("mmYfMoney"));
    bindPage<TfrmYsYfMoney>(QStringLiteral("mmYs"));
    bindPage<TfrmRfMoney>(QStringLiteral("mmYf"));
    bindPage<TfrmSXSK>(QStringLiteral("mmSXSK"));
    bindPage<TfrmJHFK>(QStringLiteral("mmCKFK"));
    bindPage<TfrmViewStock>(QStringLiteral("mmViewStock"));
    bindPage<TfrmInOutDetail>(QStringLiteral("mmInOutDetail"));
    bindPage<TfrmInOutSum>(QStringLiteral("N30"));
    bindPage<TfrmSPRK>(QStringLiteral("mmRKDJ"));
    bindPage<TfrmSPCK>(QStringLiteral("mmCKDJ"));
    bindPage<TfrmCKDB>(QStringLiteral("mmCKDB"));
    bindPage<TfrmKCPD>(QStringLiteral("mmKCPD"));
    // Bill types the lines above do not open: their description names their list page.
    for (const BillDef &d : BillTypes::all()) {
        // A type without a page factory has nothing to open. The keys of m_commands are upper
        // case, so mmCKDB is looked up as MMCKDB. This loop has to stay last, or a type would take
        // an item whose own page is bound further down.
        if (!d.menu.page || m_commands.contains(d.menuName.toUpper()))
            continue;
        const auto page = d.menu.page;
        // The prefix keeps these page names apart from the class names used for the report pages.
        const QString cls = QStringLiteral("bill:") + d.table;
        bindCommand(d.menuName, [this, page, cls] { showPage(cls, [page] { return page(nullptr); }); });
    }
}
